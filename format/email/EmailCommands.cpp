/*
 * Turns a spoken instruction at the very start of a text into the text it asks for.
 * applyEmailCommands runs three rules, each pairing an anchored pattern with a function that
 * builds the replacement or returns nothing to leave the words alone. Both e-mail rules go through
 * sameRecipient, which compares the name in the command with the name in the greeting by title and
 * lower-case words. The functions read groups by number, so a pattern and its function must change
 * together.
 */
#include "format/email/EmailCommands.h"

#include "format/email/EmailGreetings.h"
#include "format/common/ReplacementLoop.h"
#include "text/Text.h"
#include "text/WordSet.h"

#include <algorithm>

namespace sayloft::DeterministicFormat {
namespace {

using std::u16string;
using std::u16string_view;

// An optional title and one to three capitalised words.
constexpr u16string_view commandName =
    u"((?:(?i:Dr|Mr|Mrs|Ms|Prof)\\.[ \\t]+)?\\p{Lu}[\\p{L}\\p{M}'’\\-]*(?:[ \\t]+\\p{Lu}[\\p{L}\\p{M}'’\\-]*){0,2})";
// Opens the greeting group without closing it; each command pattern closes it after the name and
// its mark.
constexpr u16string_view commandGreeting = u"(((?i:Hi|Hello|Hey|Dear))[ \\t]+";

const WordSet& recipientTitles()
{
    // Stored without the period, because they are compared with letter runs, which hold no
    // punctuation.
    static const WordSet words{u"dr", u"mr", u"mrs", u"ms", u"prof"};
    return words;
}

// After one of these the label is being talked about ("Quick note is that ...").
const WordSet& noteLabelStopWords()
{
    static const WordSet words{u"itself", u"sounds", u"means", u"is", u"was", u"refers", u"seems", u"appears"};
    return words;
}

} // namespace

const u16string& emailSubjectCommandPattern()
{
    static const u16string pattern = u"^(?i:Email)[ \\t]+" + u16string(commandName)
        + u"[ \\t]+(?i:subject)[ \\t]+([^.!?\\n]{1,80})\\.[ \\t]+" + u16string(commandGreeting) + u16string(commandName)
        + u"[,.!])";
    return pattern;
}

const u16string& emailRecipientCommandPattern()
{
    static const u16string pattern = u"^(?i:(?:Write(?: an email)? to|Email))[ \\t]+" + u16string(commandName)
        + u"\\.[ \\t]+" + u16string(commandGreeting) + u16string(commandName) + u"[,.!])";
    return pattern;
}

const u16string& noteLabelPattern()
{
    // Case-sensitive, unlike the e-mail command words: "quick note" in lower case does not match.
    static const u16string pattern = u"^(Quick note|Note for myself)[ \\t]+(\\p{L}[\\p{L}\\p{M}'’\\-]*)";
    return pattern;
}

std::optional<u16string> emailSubjectReplacement(const RegexMatch& match, u16string_view text)
{
    if (!sameRecipient(match.groupText(text, 1), match.groupText(text, 5)))
        return std::nullopt;
    // "Email Sarah subject lunch plans. Hi Sarah," gives "Subject: Lunch plans", a blank line and
    // "Hi Sarah,". The period after the subject lies outside group 2 and is dropped.
    u16string replacement = u"Subject: ";
    replacement += capitalizingCommandText(match.groupText(text, 2));
    replacement += u"\n\n";
    replacement += match.groupText(text, 3);
    return replacement;
}

std::optional<u16string> emailRecipientReplacement(const RegexMatch& match, u16string_view text)
{
    if (!sameRecipient(match.groupText(text, 1), match.groupText(text, 4)))
        return std::nullopt;
    return u16string(match.groupText(text, 2));
}

std::optional<u16string> noteLabelReplacement(const RegexMatch& match, u16string_view text)
{
    const u16string_view word = match.groupText(text, 2);
    if (noteLabelStopWords().contains(text::lowercased(word)))
        return std::nullopt;
    u16string replacement(match.groupText(text, 1));
    replacement += u": ";
    replacement += capitalizingCommandText(word);
    return replacement;
}

std::optional<u16string> recipientTitle(u16string_view name)
{
    const std::vector<u16string> runs = lowercaseLetterRuns(name);
    if (!runs.empty() && recipientTitles().contains(runs.front()))
        return runs.front();
    return std::nullopt;
}

std::vector<u16string> recipientNameWords(u16string_view name)
{
    std::vector<u16string> runs = lowercaseLetterRuns(name);
    std::erase_if(runs, [](const u16string& run) { return recipientTitles().contains(run); });
    return runs;
}

bool sameRecipient(u16string_view a, u16string_view b)
{
    const std::optional<u16string> titleA = recipientTitle(a);
    const std::optional<u16string> titleB = recipientTitle(b);
    // "Dr. Smith" and "Mr. Smith" differ, while "Dr. Smith" and "Smith" go on to the word
    // comparison.
    if (titleA && titleB && *titleA != *titleB)
        return false;
    const std::vector<u16string> wordsA = recipientNameWords(a);
    // Two names that consist of a title alone would both leave an empty list and compare equal,
    // hence the test for words.
    return !wordsA.empty() && wordsA == recipientNameWords(b);
}

u16string capitalizingCommandText(u16string_view text)
{
    for (std::size_t i = 0; i < text.size(); i = text::nextCodePointIndex(text, i)) {
        const char32_t letter = text::codePointAt(text, i);
        if (!text::isLetter(letter))
            continue;
        const std::size_t restStart = text::nextCodePointIndex(text, i);
        const u16string_view rest = text.substr(restStart);
        // In "lunch with Sarah" the first letter is lower case and an S follows, so the text
        // stays; "lunch plans" becomes "Lunch plans".
        if (text::isLowercase(letter) && text::containsUppercase(rest))
            return u16string(text);
        // Whatever precedes the first letter is kept, so "3 items" becomes "3 Items".
        u16string result(text.substr(0, i));
        result += text::uppercased(text::fromCodePoint(letter));
        result += rest;
        return result;
    }
    return u16string(text);
}

std::u16string applyEmailCommands(u16string_view text, FormatEdits& edits)
{
    // At most one rule acts on a text: a rewritten one starts with "Subject:" or a greeting word,
    // which the later anchored patterns do not accept.
    u16string result = applyReplacementRule(text, emailSubjectCommandPattern(), emailCommandSubjectRule,
        [](const RegexMatch& match, u16string_view source) { return emailSubjectReplacement(match, source); }, edits);
    result = applyReplacementRule(result, emailRecipientCommandPattern(), emailCommandRecipientRule,
        [](const RegexMatch& match, u16string_view source) { return emailRecipientReplacement(match, source); }, edits);
    return applyReplacementRule(result, noteLabelPattern(), noteLabelRule,
        [](const RegexMatch& match, u16string_view source) { return noteLabelReplacement(match, source); }, edits);
}

} // namespace sayloft::DeterministicFormat
