// Rule 17, "explicit-name-correction": a capitalised name after a lead word (or at the very
// start) corrected by another ("Send it to Anna, sorry, Maria." -> "Send it to Maria.").
#include <unordered_set>

#include "rules/corrections/SpokenCorrections.h"
#include "rules/common/SpokenCorrectionsRegex.h"
#include "rules/corrections/SpokenCorrectionsRules.h"
#include "text/RegexMatch.h"
#include "text/Text.h"

namespace sayloft::SpokenCorrections {

namespace {

// Replaces a capitalised name with the one spoken after a cue. namePattern captures lead, old
// name, cue and new name as groups 1 to 4; resolveName tests them and returns the lead plus the
// new name, or nothing to leave the text alone. These words must stay identical, in the same
// order, to leadWords in SpokenCorrectionsStarts.cpp: startShapeOf compares the pattern's text,
// and after a mismatch it returns no shape, so findMatchFrom falls back to a plain search.
const std::u16string leadWords =
    u"to|from|with|for|about|at|in|is|was|are|were|be|named|called|as|open|use|review|discuss|ask|call|email|text|"
    u"tell|cc|copy|include|invite|meet|contact|ping|notify|thank|remind|loop in|reach out to|forward this to|"
    u"send this to|ask for";

std::u16string namePattern()
{
    // Up to four capitalised words, with an optional dotted title in front.
    const std::u16string name =
        uR"re((?:(?i:Dr|Mr|Mrs|Ms|Prof)\.[ \t]+)?\p{Lu}[\p{L}\p{M}'’\-]*(?:[ \t]+\p{Lu}[\p{L}\p{M}'’\-]*){0,3})re";
    // The lookahead stops the "^" branch from taking a lead word into the name. Without it, "Call
    // Anna, sorry, Maria" would give "Call Anna" as the old name and the result would lose "Call".
    return u"(^|\\b(?i:" + leadWords + u")[ \\t]+)((?!(?i:" + leadWords + u")\\b)" + name + u")(" + firmCuePattern()
        + u"|" + softCuePattern() + u")(" + name + u")";
}

using Words = std::unordered_set<std::u16string>;

// Compared with the lower-cased first word of the old name. At the text's start no lead is needed,
// so a capital alone proves little: "Tomorrow, sorry, Maria" is refused here.
const Words notANameOpeners{u"maybe", u"perhaps", u"possibly", u"probably", u"actually", u"unfortunately",
    u"fortunately", u"honestly", u"sadly", u"hopefully", u"apparently", u"obviously", u"yesterday", u"today",
    u"tomorrow", u"tonight", u"everyone", u"everybody", u"the", u"a", u"an", u"please", u"sorry", u"oh", u"no",
    u"and", u"but", u"or", u"so", u"also", u"then", u"first", u"next", u"finally", u"however", u"therefore",
    u"meanwhile", u"anyway", u"again", u"still", u"just", u"well", u"okay", u"ok"};
const Words pronounOpeners{
    u"i", u"we", u"you", u"he", u"she", u"it", u"they", u"this", u"that", u"please", u"sorry", u"oh", u"no"};
const Words verbWords{u"is", u"are", u"was", u"were", u"be", u"am", u"does", u"do", u"did", u"has", u"have",
    u"had", u"will", u"would", u"can", u"cannot", u"could", u"should", u"must", u"never", u"not", u"always",
    u"says", u"said", u"replies", u"knows"};

// Words split at space characters only, lower-cased.
std::vector<std::u16string> nameWords(std::u16string_view name)
{
    std::vector<std::u16string> words;
    for (auto& word : text::split(text::lowercased(name), u" "))
        if (!word.empty())
            words.push_back(std::move(word));
    return words;
}

// The name lower-cased without possessive endings ("Anna's" -> "anna").
std::u16string nameKey(std::u16string_view name)
{
    // Lower-casing comes first, so an ending written 'S is removed too.
    static const std::u16string possessiveEnding = uR"re(['’]s\b)re";
    const std::u16string key = text::lowercased(name);
    std::u16string stripped;
    std::size_t kept = 0;
    for (const RegexMatch& ending : regex::allMatches(regex(possessiveEnding), key)) {
        stripped.append(key, kept, ending.range().location - kept);
        kept = ending.range().end();
    }
    stripped.append(key, kept);
    return stripped;
}

std::optional<std::u16string> resolveName(const RuleMatch& match, const PassInputs& inputs)
{
    static const std::u16string namePhrase =
        uR"re((?i)(?:^|[.!?][ \t]*|\b(?:and|but|so|because|when|while)[ \t]+)(?:my|your|our|her|his|their|its|the|a|an)[ \t]+(?:first[ \t]+|last[ \t]+|full[ \t]+|middle[ \t]+|real[ \t]+)?names?[ \t]+(?:is|was)[ \t]+$)re";
    static const std::u16string possessive = uR"re(['’]s$)re";

    const std::u16string_view prefix = match.prefix();
    const std::u16string_view oldName = match.group(2);
    const std::u16string_view newName = match.group(4);
    const std::u16string withLead = joined({prefix, match.group(1)});
    // The lead itself can make the context look literal. That is forgiven only for phrases such as
    // "My name is ", and only if the prefix without the lead is not literal by itself.
    if (isLiteralContext(withLead) && (isLiteralContext(prefix) || !contains(namePhrase, withLead)))
        return std::nullopt;
    if (contains(possessive, newName))
        return std::nullopt;
    // "Anna's" and "Anna" share the key "anna", so nothing was corrected.
    if (nameKey(oldName) == nameKey(newName))
        return std::nullopt;

    const auto oldWords = nameWords(oldName);
    const auto newWords = nameWords(newName);
    if (!oldWords.empty() && notANameOpeners.count(oldWords.front()))
        return std::nullopt;
    // Starts at 1 so that a first name such as "Will" passes, while "Maria Will" is refused as the
    // start of a clause.
    for (std::size_t index = 1; index < newWords.size(); ++index)
        if (verbWords.count(newWords[index]))
            return std::nullopt;
    if (!newWords.empty() && pronounOpeners.count(newWords.front()))
        return std::nullopt;

    if (!closesPhrase(match.after(), true))
        return std::nullopt;
    if (!passesCueTest(match.group(3), prefix, match.after(), inputs))
        return std::nullopt;
    // Group 1 includes its trailing blanks, so no space is added; at the text's start it is empty.
    return joined({match.group(1), newName});
}

} // namespace

std::vector<Rule> nameRules()
{
    return {Rule{u"explicit-name-correction", {namePattern()}, resolveName}};
}

} // namespace sayloft::SpokenCorrections
