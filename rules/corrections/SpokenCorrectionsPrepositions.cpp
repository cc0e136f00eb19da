// Rules 10 and 11: a prepositional phrase corrected by another ("in the kitchen, no wait, on
// the table"; "to Boston, sorry, to Chicago").
#include "rules/corrections/SpokenCorrections.h"
#include "rules/common/SpokenCorrectionsRegex.h"
#include "rules/corrections/SpokenCorrectionsRules.h"
#include "text/Text.h"

namespace sayloft::SpokenCorrections {

namespace {

// Replaces one prepositional phrase with another, through one rule for determiner phrases and one
// for capitalised names. Each pattern finds both phrases around a cue, and its handler checks the
// context before building the replacement from captured groups. Cues are left uncaptured, so both
// handlers pass the fixed word "or" to allowsCorrection. This group opens both patterns and must
// match the preposition list in SpokenCorrectionsStarts.cpp word for word, or startShapeOf finds
// no shape for them.
const std::u16string prepositionGroup =
    uR"re(((?i:under|with|at|in|into|onto|on|to|from|by|beside|behind|inside|outside|toward|towards|for)))re";
// A capitalised possessive such as "Anna's" also counts as a determiner; the lookahead keeps out
// contractions such as "Let's" and "It's".
const std::u16string determinerGroup =
    uR"re(((?:(?i:the|a|an|my|your|our|their|his|her|its)|(?!(?i:let|it|that|there|here|what|who|where|when|why|how|he|she)['’]s\b)\p{Lu}[\p{L}]+['’]s)))re";
const std::u16string nameGroup = uR"re((\p{Lu}[\p{L}\p{M}'’\-]*(?:[ \t]+\p{Lu}[\p{L}\p{M}'’\-]*)?))re";

std::u16string nounPhraseGroup()
{
    // Applied before both words, so that neither can be a possessive such as "manager's".
    const std::u16string noPossessive = uR"re((?!\p{L}+['’]s\b))re";
    return u"(" + noPossessive + contentWordPattern() + u"(?:[ \\t]+" + noPossessive + contentWordPattern() + u")?)";
}

std::u16string shortPrepositionPattern()
{
    // Groups 1 to 3 hold the old preposition, determiner and noun phrase, 4 to 6 the new ones. The
    // last lookahead stops the match from ending inside a word or before an apostrophe.
    return u"\\b" + prepositionGroup + u"[ \\t]+" + determinerGroup + u"[ \\t]+" + nounPhraseGroup() + u"(?:"
        + pauseCuePattern() + u"|" + bareNoCuePattern() + u"|" + softCuePattern() + u")" + prepositionGroup
        + u"[ \\t]+" + determinerGroup + u"[ \\t]+" + nounPhraseGroup() + uR"re((?![\p{L}\p{N}_'’]))re";
}

std::u16string shortPrepositionProperPattern()
{
    // Groups 1 and 2 are the old preposition and name, 3 and 4 the new ones.
    return u"\\b" + prepositionGroup + u"[ \\t]+" + nameGroup + u"(?:(?:" + pauseCuePattern() + u"|"
        + bareNoCuePattern() + u"|" + softCuePattern() + u")|" + orFirmCuePattern() + u")" + prepositionGroup
        + u"[ \\t]+" + nameGroup + uR"re((?![\p{L}\p{N}_]))re";
}

std::optional<std::u16string> resolveShortPreposition(const RuleMatch& match, const PassInputs& inputs)
{
    static const std::u16string sentenceEnd = uR"re([.!?]\s*$)re";
    if (!closesPhrase(match.after(), true))
        return std::nullopt;
    const std::u16string_view prefix = match.prefix();
    if (!allowsCorrection(prefix, match.after(), u"or") || isLiteralContext(prefix))
        return std::nullopt;
    std::u16string preposition(match.group(4));
    // The new preposition comes from mid-sentence but may now open one: with capitalizeFirst set
    // and an empty prefix, "In the kitchen, no wait, on the table" becomes "On the table".
    if ((inputs.capitalizeFirst && prefix.empty()) || contains(sentenceEnd, prefix))
        preposition = text::capitalizedFirstLetter(preposition);
    return joined({preposition, u" ", match.group(5), u" ", match.group(6)});
}

std::optional<std::u16string> resolveShortPrepositionProper(const RuleMatch& match, const PassInputs&)
{
    // Unlike the determiner rule, this one needs the same preposition twice: "to Boston, sorry,
    // from Chicago" stays as it is.
    if (text::lowercased(match.group(1)) != text::lowercased(match.group(3)) || !closesPhrase(match.after(), true))
        return std::nullopt;
    const std::u16string_view prefix = match.prefix();
    if (!allowsCorrection(prefix, match.after(), u"or") || isLiteralContext(prefix))
        return std::nullopt;
    // Reusing the first preposition keeps its capital: "To Boston, sorry, to Chicago" gives "To
    // Chicago".
    return joined({match.group(1), u" ", match.group(4)});
}

} // namespace

std::vector<Rule> prepositionRules()
{
    return {
        Rule{u"explicit-short-preposition-correction", {shortPrepositionPattern()}, resolveShortPreposition},
        Rule{u"explicit-short-preposition-proper-correction", {shortPrepositionProperPattern()},
            resolveShortPrepositionProper},
    };
}

} // namespace sayloft::SpokenCorrections
