/*
 * Recognises the greeting that opens an e-mail, extracts its recipient and compares names. The
 * patterns are built from the bottom up: guards and capitalised words form names, names form
 * relations, lists and recipients, and the three greeting patterns put a greeting word in front. A
 * change to a small piece therefore reaches every pattern that includes it. Comparison starts from
 * lowercaseLetterRuns, whose output emailNameKeys turns into a set of standardised keys for
 * shareNameKey.
 */
#include "format/email/EmailGreetings.h"

#include "format/common/PatternAlternatives.h"
#include "format/email/EmailVocabulary.h"
#include "text/RegexCache.h"
#include "text/SharedWordSets.h"
#include "text/Text.h"

#include <algorithm>

namespace sayloft::DeterministicFormat {
namespace {

using std::u16string;

// Words are compared by length in characters when alternations are ordered longest first.
std::vector<u16string> longestFirst(std::vector<u16string> entries)
{
    // A regex alternation takes the first alternative that fits, so a short entry placed before a
    // longer one with the same beginning would win. The stable sort keeps the given order among
    // entries of equal length.
    std::stable_sort(entries.begin(), entries.end(),
        [](const u16string& a, const u16string& b) { return text::graphemeCount(a) > text::graphemeCount(b); });
    return entries;
}

const u16string& greetingHead()
{
    // Ends by opening group 2, which each greeting pattern must close after its recipient. A comma
    // after the greeting word stays outside both groups, so "Hi, John" is later set as "Hi John".
    static const u16string piece = u"^((?i:" + joinedAlternatives(emailGreetingWords()) + u"))[ \\t]*,?[ \\t]+(";
    return piece;
}

const u16string& openerGuard()
{
    // Consumes nothing; the word boundary confines the refusal to whole words, so a longer name
    // that merely begins like an opener still passes.
    static const u16string piece = u"(?!(?i:" + joinedAlternatives(emailOpenerWords()) + u")\\b)";
    return piece;
}

constexpr std::u16string_view capitalisedWord = u"\\p{Lu}[\\p{L}\\p{M}'’\\-]*";
// The look-ahead after the optional title keeps the regex from skipping the title on backtracking
// and then reading the "Dr" of "Dr. Smith" as the name. It also refuses a second title.
constexpr std::u16string_view titlePrefix = u"(?:(?i:Dr|Mr|Mrs|Ms|Prof)\\.[ \\t]+)?(?!(?i:Dr|Mr|Mrs|Ms|Prof)\\.)";
constexpr std::u16string_view dayGuard =
    u"(?!(?i:monday|tuesday|wednesday|thursday|friday|saturday|sunday|today|tomorrow|tonight|yesterday)\\b)";

const u16string& nameCore()
{
    static const u16string piece =
        openerGuard() + u16string(capitalisedWord) + u"(?:[ \\t]+" + openerGuard() + u16string(capitalisedWord) + u")?";
    return piece;
}

const u16string& fullName()
{
    static const u16string piece = u16string(titlePrefix) + u16string(capitalisedWord) + u"(?:[ \\t]+" + openerGuard()
        + u16string(capitalisedWord) + u"){0,2}";
    return piece;
}

const u16string& relationWordsPiece()
{
    static const u16string piece = u"(?i:(?:my[ \\t]+)?(?:" + joinedAlternatives(emailRelationWords()) + u"))";
    return piece;
}

const u16string& groupWordsPiece()
{
    static const u16string piece = u"(?i:" + joinedAlternatives(emailGroupWords()) + u")";
    return piece;
}

const u16string& closingWordGuard()
{
    static const u16string piece = u"(?!(?i:" + joinedAlternatives(emailClosingWords()) + u")\\b)";
    return piece;
}

const u16string& bodyStartLookAhead()
{
    // Only looks ahead, so the body word stays outside the match and survives the rewriting of the
    // greeting.
    static const u16string piece = u"(?=(?i:" + joinedAlternatives(emailBodyStartWords()) + u")\\b)";
    return piece;
}

} // namespace

const u16string& emailTitleAlternation()
{
    static const u16string pattern = [] {
        std::vector<u16string> escaped;
        // The entries contain periods, which unescaped would match any character.
        for (const u16string& title : titleAbbreviations().entries())
            escaped.push_back(regex::escapedPattern(title));
        return u"(?i:" + text::join(longestFirst(std::move(escaped)), u"|") + u")";
    }();
    return pattern;
}

const u16string& emailRelationPattern()
{
    // The day guard keeps "Friday" in "Mom Friday" from becoming Mom's name. The word after the
    // relation either follows a title or must not itself begin with one.
    static const u16string pattern = relationWordsPiece() + u"(?:[ \\t]+" + openerGuard() + u16string(dayGuard) + u"(?:"
        + emailTitleAlternation() + u"[ \\t]+|(?!" + emailTitleAlternation() + u"))" + u16string(capitalisedWord) + u")?";
    return pattern;
}

const u16string& emailNamePattern()
{
    static const u16string pattern = u"(?:" + emailTitleAlternation() + u"[ \\t]+" + nameCore() + u"|(?!"
        + emailTitleAlternation() + u")" + closingWordGuard() + nameCore() + u")";
    return pattern;
}

const u16string& emailRelationOrNamePattern()
{
    static const u16string pattern = u"(?:" + emailRelationPattern() + u"|" + emailNamePattern() + u")";
    return pattern;
}

const u16string& emailRelationPairPattern()
{
    static const u16string pattern =
        emailRelationPattern() + u"(?:[ \\t]+(?i:and|&)[ \\t]+" + emailRelationOrNamePattern() + u")?";
    return pattern;
}

const u16string& emailPetNamePattern()
{
    static const u16string pattern = [] {
        const u16string alternatives = text::join(longestFirst(emailPetNames().entries()), u"|");
        const u16string one = u"(?:" + alternatives + u")";
        return u"(?i:(?:my[ \\t]+)?" + one + u"(?:[ \\t]+" + one + u"){0,2})";
    }();
    return pattern;
}

const u16string& emailContinuationPattern()
{
    static const u16string pattern = u"(?:(?i:" + joinedAlternatives(emailContinuationCueWords()) + u")[ ,\\t]+)*(?:"
        + emailRelationOrNamePattern() + u")(?:[ \\t]*[,.!&]|[ \\t]+(?i:and|or)\\b)";
    return pattern;
}

const u16string& emailRelationRecipientPattern()
{
    // A recipient starting with "my" is accepted only after an opening "Dear" and one space or
    // tab. The look-ahead wants the end of the text, a mark with a blank line, or a mark whose
    // next words are not a further recipient. The possessive \s++ cannot give back a space, which
    // with two spaces would let the negative test pass one character early.
    static const u16string pattern = u"(?:(?<=^(?i:dear)[ \\t])|(?!(?i:my)\\b))" + emailRelationPairPattern()
        + u"(?=[,.!][ \\t]*\\n[ \\t]*\\n|[,.!]\\s++(?!" + emailContinuationPattern() + u")|[ \\t]*[,.!]?$)";
    return pattern;
}

const u16string& emailNameListPattern()
{
    // "John, Mary and Bob" is read as one list. Later names carry the opener guard, so in "John,
    // Thanks for" the list ends at John.
    static const u16string pattern =
        fullName() + u"(?:,[ \\t]+" + nameCore() + u")*(?:,?[ \\t]+(?i:and|&)[ \\t]+" + nameCore() + u")?";
    return pattern;
}

const u16string& emailGreetingTargetPattern()
{
    static const u16string pattern = u"(?:" + emailNameListPattern() + u"|" + emailRelationRecipientPattern() + u"|"
        + groupWordsPiece() + u"|" + emailPetNamePattern() + u")";
    return pattern;
}

const u16string& emailGreetingWithBodyPattern()
{
    // Refuses "Hi John, and then" because the sentence runs on. All white space after the mark is
    // consumed, so the two line feeds of greetingLineTemplate replace it; a greeting already set
    // this way is rewritten to itself.
    static const u16string pattern = greetingHead() + emailGreetingTargetPattern()
        + u")[,.!](?:[ \\t]*\\n[ \\t]*\\n\\s*+|\\s++(?!(?i:and|or)\\b|&))";
    return pattern;
}

const u16string& emailGreetingOnlyPattern()
{
    static const u16string pattern = greetingHead() + emailGreetingTargetPattern() + u")[ \\t]*[,.!]?$";
    return pattern;
}

const u16string& emailGreetingBeforeBodyWordPattern()
{
    // Without punctuation only one capitalised word, with or without a title, or a group counts as
    // the recipient. The bar falls inside the group opened by greetingHead, so the greeting word
    // is required for both.
    static const u16string pattern = greetingHead() + openerGuard() + u16string(titlePrefix)
        + u16string(capitalisedWord) + u"|" + groupWordsPiece() + u")[ \\t]+" + bodyStartLookAhead();
    return pattern;
}

std::optional<EmailGreeting> emailGreeting(std::u16string_view text)
{
    for (const u16string* pattern : {&emailGreetingWithBodyPattern(), &emailGreetingBeforeBodyWordPattern()}) {
        const std::optional<RegexMatch> match = regex::firstMatch(*pattern, text);
        if (match)
            return EmailGreeting{match->range(), u16string(match->groupText(text, 2))};
    }
    return std::nullopt;
}

u16string greetingLineTemplate(const RegexMatch& match, std::u16string_view text)
{
    u16string line(match.groupText(text, 1));
    line += u' ';
    line += match.groupText(text, 2);
    // The mark that was spoken is not carried over: "Hi John. " and "Hi John! " both end in a
    // comma.
    line += u",\n\n";
    return line;
}

std::vector<u16string> lowercaseLetterRuns(std::u16string_view text)
{
    const u16string lower = text::lowercased(text);
    std::vector<u16string> runs;
    u16string run;
    for (std::size_t i = 0; i < lower.size(); i = text::nextCodePointIndex(lower, i)) {
        const char32_t c = text::codePointAt(lower, i);
        if (text::isLetter(c)) {
            text::appendCodePoint(run, c);
        } else if (!run.empty()) {
            runs.push_back(std::move(run));
            // A moved-from string has an unspecified value, so it is emptied before the next run
            // is collected.
            run.clear();
        }
    }
    // A run that reaches the end of the text has no separator after it to store it.
    if (!run.empty())
        runs.push_back(std::move(run));
    return runs;
}

NameKeys emailNameKeys(std::u16string_view text)
{
    NameKeys keys;
    for (const u16string& run : lowercaseLetterRuns(text)) {
        const std::optional<std::u16string_view> standard = relationStandardForm(run);
        keys.insert(standard ? u16string(*standard) : run);
    }
    // Without this, two people who share nothing but a title would appear to be the same person.
    std::erase_if(keys, [](const u16string& key) { return personTitleWords().contains(key); });
    return keys;
}

bool shareNameKey(const NameKeys& a, const NameKeys& b)
{
    // One common key is enough, so "John Smith" meets "John"; sameRecipient is stricter and wants
    // the same words in the same order.
    return std::any_of(a.begin(), a.end(), [&](const u16string& key) { return b.contains(key); });
}

bool isCasualRecipient(std::u16string_view recipient)
{
    const std::vector<u16string> pieces = text::splitAtSpacesAndTabs(text::lowercased(recipient));
    if (emailBuddyWords().contains(text::join(pieces, u" ")))
        return true;
    // The relation pattern ignores case, so a capitalised "Mom" fits it and also reads as a name,
    // and is not casual by this test; "my mom" fits only the relation.
    if (matchesWhole(recipient, emailRelationPairPattern()) && !matchesWhole(recipient, emailNameListPattern()))
        return true;
    // all_of is true for an empty range, so a blank recipient has to be excluded first.
    return !pieces.empty() && std::all_of(pieces.begin(), pieces.end(), [](const u16string& piece) {
        return piece == u"my" || emailPetNames().contains(piece);
    });
}

bool matchesWhole(std::u16string_view text, std::u16string_view pattern)
{
    // The pattern is not put in a group here. One with a bar at its top level must bring its own
    // brackets, or "^" would bind only to its first alternative and "$" only to its last.
    u16string anchored;
    anchored.reserve(pattern.size() + 2);
    anchored += u'^';
    anchored += pattern;
    anchored += u'$';
    return regex::hasMatch(anchored, text);
}

} // namespace sayloft::DeterministicFormat
