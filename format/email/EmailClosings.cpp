/*
 * Recognises the closing words and signature name of an e-mail and builds the text that sets them
 * apart from the body. Patterns and replacement functions belong together through their group
 * numbers: each function reads the groups of its own pattern, so the two must change together.
 * closingBlock runs its own search, while the other replacements receive a match from the caller.
 * They return nothing when the evidence is too weak, for instance when the name belongs to the
 * recipient or holds an ordinary word. The built patterns live in function-local statics, so they
 * are assembled once and references to them stay valid.
 */
#include "format/email/EmailClosings.h"

#include "format/common/PatternAlternatives.h"
#include "format/email/EmailGreetings.h"
#include "format/email/EmailVocabulary.h"
#include "format/email/VerbatimRequestGuard.h"
#include "text/SharedWordSets.h"
#include "text/Text.h"

#include <algorithm>
#include <array>
#include <vector>

namespace sayloft::DeterministicFormat {
namespace {

using std::u16string;
using std::u16string_view;

// A bare alternation, so the patterns below wrap it in a group. Without one its "|" would split
// the whole surrounding pattern.
constexpr u16string_view courtesy =
    u"Have a (?:great|good|wonderful|nice|lovely|fantastic|safe|relaxing|restful) (?:day|evening|night|morning|"
    u"afternoon|week|weekend|one|trip|flight|holiday|vacation|rest of (?:your|the) (?:day|week|weekend|evening|month|"
    u"year))|Have a good one|Enjoy (?:your|the) (?:day|evening|weekend|week|trip|vacation|holiday|rest of "
    u"(?:your|the) (?:day|week|weekend|evening))|Take care|Talk soon|Talk to you soon|Talk to you (?:then|later|"
    u"tomorrow|next week)|Speak soon|Speak to you soon|Chat soon|Hope this helps|Hope that helps|Looking forward to "
    u"it|See you (?:soon|then|there|tomorrow)";

// The name after a bounded closing: one to three capitalised words; a final period belongs to it
// only after a single capital (an initial, "John Q.").
constexpr u16string_view boundedName =
    u"\\p{Lu}[\\p{L}\\p{M}'’\\-]*(?:[ \\t]+\\p{Lu}[\\p{L}\\p{M}'’\\-]*){0,2}(?:(?<=\\s\\p{Lu})\\.)?";
// Differs from boundedName only in the lookbehind, which accepts a space or tab before the single
// capital instead of any white space.
constexpr u16string_view blockName =
    u"\\p{Lu}[\\p{L}\\p{M}'’\\-]*(?:[ \\t]+\\p{Lu}[\\p{L}\\p{M}'’\\-]*){0,2}(?:(?<=[ \\t]\\p{Lu})\\.)?";
// A signature name's words may hold periods ("J.R. Smith").
constexpr u16string_view signatureName = u"\\p{Lu}[\\p{L}\\p{M}'’.-]*(?:[ \\t]+\\p{Lu}[\\p{L}\\p{M}'’.-]*){0,2}";

// "(?:(?i:all right|alright|...)[ ,]+)?" over the first `count` lead-in words.
u16string leadInPiece(std::size_t count)
{
    // The count has to stay within closingLeadInWords(), and the order of that list matters: the
    // patterns take its first 5, 6 or 7 words.
    return u"(?:(?i:" + joinedAlternatives(closingLeadInWords().first(count)) + u")[ ,]+)?";
}

const u16string& closingAlternation()
{
    // The groups here do not capture. The phrase list must not capture either, or the group
    // numbers read by closingBlock would shift.
    static const u16string piece = u"(?:(?i:" + closingPhrases() + u")|(?i:" + u16string(courtesy)
        + u")|(?i:bye(?:[- ]bye)?|bye for now))";
    return piece;
}

// Lower-cased words of a name, split at spaces and tabs.
std::vector<u16string> nameWords(u16string_view name)
{
    return text::splitAtSpacesAndTabs(text::lowercased(name));
}

// The same with periods dropped from both ends of each word ("J." -> "j").
std::vector<u16string> nameWordsWithoutPeriods(u16string_view name)
{
    std::vector<u16string> words = nameWords(name);
    for (u16string& word : words) {
        const std::size_t first = word.find_first_not_of(u'.');
        if (first == u16string::npos) {
            // A word of nothing but periods becomes an empty entry and is not removed, so the
            // first word stays the first.
            word.clear();
            continue;
        }
        word = word.substr(first, word.find_last_not_of(u'.') - first + 1);
    }
    return words;
}

std::size_t letterCount(u16string_view word)
{
    std::size_t letters = 0;
    for (std::size_t i = 0; i < word.size(); i = text::nextCodePointIndex(word, i))
        letters += text::isLetter(text::codePointAt(word, i)) ? 1 : 0;
    return letters;
}

u16string lastSpaceSeparatedWord(u16string_view text)
{
    const std::vector<u16string> words = text::splitAtSpacesAndTabs(text);
    return words.empty() ? u16string() : words.back();
}

// A final period is dropped unless it closes an initial ("John Q." keeps it, "Smith." loses it).
u16string nameWithoutSentencePeriod(u16string_view name)
{
    if (!name.ends_with(u'.'))
        return u16string(name);
    const u16string_view shortened = name.substr(0, name.size() - 1);
    return letterCount(lastSpaceSeparatedWord(shortened)) < 2 ? u16string(name) : u16string(shortened);
}

// Some word is a non-name word or a title, or the first word is an imperative verb.
bool hasNonNameWord(const std::vector<u16string>& words)
{
    const bool common = std::any_of(words.begin(), words.end(), [](const u16string& word) {
        return nonNameWords().contains(word) || personTitleWords().contains(word);
    });
    // An imperative verb counts against a name only in front, as in "Call John"; the two word
    // lists above apply at every position.
    return common || (!words.empty() && imperativeVerbs().contains(words.front()));
}

// The comparison is strict: a match that begins exactly at greeting.length is refused.
bool startsAfter(const TextRange& range, const GreetingContext& greeting) { return range.location > greeting.length; }

bool sharesKeyWithRecipient(u16string_view name, const GreetingContext& greeting)
{
    return shareNameKey(emailNameKeys(name), emailNameKeys(greeting.recipient));
}

// The last white-space-separated word, from its first letter on.
u16string lastWordFromFirstLetter(u16string_view text)
{
    const std::vector<u16string> words = text::splitAtWhitespace(text);
    if (words.empty())
        return {};
    const u16string& word = words.back();
    for (std::size_t i = 0; i < word.size(); i = text::nextCodePointIndex(word, i)) {
        if (text::isLetter(text::codePointAt(word, i)))
            return word.substr(i);
    }
    return {};
}

bool isAbbreviation(u16string_view lowercaseWord)
{
    return commonAbbreviations().contains(lowercaseWord) || titleAbbreviations().contains(lowercaseWord)
        || extendedAbbreviations().contains(lowercaseWord);
}

// The last piece of the text, split at the separators, that is not blank; empty when none.
u16string lastNonBlankPiece(u16string_view text, u16string_view separators)
{
    std::size_t end = text.size();
    while (true) {
        // With end at 0, end - 1 would wrap and search the whole text again, so that case is taken
        // out first. Otherwise the cut lies before end, which shrinks on each pass and lets the
        // loop finish. For "Hi there.\n\n" split at line feeds, two blank pieces are passed before
        // "Hi there." is returned.
        const std::size_t cut = end == 0 ? u16string_view::npos : text.find_last_of(separators, end - 1);
        const std::size_t start = cut == u16string_view::npos ? 0 : cut + 1;
        const u16string piece = text::trimmedWhitespace(text.substr(start, end - start));
        if (!piece.empty())
            return piece;
        if (cut == u16string_view::npos)
            return {};
        end = cut;
    }
}

std::size_t whitespaceWordCount(u16string_view text) { return text::splitAtWhitespace(text).size(); }

bool containsUppercaseLetterAfterFirst(u16string_view phrase)
{
    // The first character is skipped because a closing normally opens with a capital: "Best
    // regards" gives false, "Best Regards" true.
    const std::size_t second = text::nextCodePointIndex(phrase, 0);
    for (std::size_t i = second; i < phrase.size(); i = text::nextCodePointIndex(phrase, i)) {
        const char32_t c = text::codePointAt(phrase, i);
        if (text::isLetter(c) && text::isUppercase(c))
            return true;
    }
    return false;
}

} // namespace

u16string_view courtesyPhrases() { return courtesy; }

std::span<const u16string> boundedClosingPatterns()
{
    // Both patterns number their groups alike (closing, separator, name), so one function serves
    // both. Affectionate closings need a comma or a line break before the name; formal ones also
    // pass with spaces alone.
    static const std::array<u16string, 2> patterns{
        u"(?:(?<=[.!?])[ \\t]+|\\n+)((?i:" + joinedAlternatives(affectionateClosings())
            + u"))((?:,[ \\t]+|,?[ \\t]*\\n[ \\t\\n]*))(" + u16string(boundedName) + u")\\.?[ \\t]*$",
        u"(?:(?<=[.!?])[ \\t]+|\\n+)((?i:" + joinedAlternatives(formalClosings()) + u"))([ \\t]+)("
            + u16string(boundedName) + u")\\.?[ \\t]*$",
    };
    return patterns;
}

const u16string& buddyAddressPattern()
{
    static const u16string pattern = u"(?i:" + joinedAlternatives(buddyAddressWords()) + u")";
    return pattern;
}

const u16string& closingBlockPattern()
{
    // Group 1 is a run of one to four closings with an optional lead-in, group 2 the word after a
    // comma, group 3 the mark and group 4 a name after white space. "Take care. Talk soon, John"
    // gives "Take care. Talk soon" and "John" as groups 1 and 2, and leaves 3 and 4 unset.
    static const u16string pattern = u"(?:(?<=[.!?])[ \\t]+|\\n+)(" + leadInPiece(7) + closingAlternation()
        + u"(?:(?:[,.!][ \\t]+|[ \\t]+)(?:(?i:and)[ \\t]+)?" + closingAlternation() + u"){0,3}" + u")(?:,[ \\t]+("
        + buddyAddressPattern() + u"|" + u16string(blockName) + u"))?([,.!])?(?:[ \\t]+(" + u16string(blockName)
        + u")\\.?)?[ \\t]*$";
    return pattern;
}

const u16string& signaturePattern()
{
    // The mark lands in group 2 when the name follows on the same line and in group 3 when a line
    // break comes between, so group 2 alone tells the layouts apart. Group 5 takes up to three
    // further lines below the name.
    static const u16string pattern = u"(?:^|(?<=[.!?])\\s+|\\n+)(" + leadInPiece(5) + u"(?i:" + closingPhrases()
        + u"))(?:([,.!])[ \\t]+|([,.!])?[ \\t]*\\n[ \\t\\n]*)(" + u16string(signatureName) + u")((?:\\n[^\\n]+){0,3})$";
    return pattern;
}

const u16string& courtesySignaturePattern()
{
    // The name may hold periods, so in "Have a great day. Sam." the last period falls into group 3
    // and group 4 stays empty.
    static const u16string pattern = u"(?:^|(?<=[.!?])\\s+)(" + leadInPiece(6) + u"(?i:" + u16string(courtesy)
        + u"))([,.!?])[ \\t]+(" + u16string(signatureName) + u")([.!?]?)$";
    return pattern;
}

const u16string& courtesyParagraphPattern()
{
    // The closing sits in a lookahead, so the match is only the white space before it and can be
    // replaced without touching the words.
    static const u16string pattern = u"(?<=[.!?])\\s+(?=" + leadInPiece(6) + u"(?:(?i:" + u16string(courtesy)
        + u")|(?i:" + closingPhrases() + u"))[.!?]?$)";
    return pattern;
}

const u16string& finalNamePattern()
{
    // The name's characters leave out the period, which goes to group 2 so that
    // finalNameSignatureReplacement can decide whether to keep it.
    static const u16string pattern =
        u"(?<=[.!?])[ \\t]+(\\p{Lu}[\\p{L}\\p{M}'’\\-]*(?:[ \\t]+\\p{Lu}[\\p{L}\\p{M}'’\\-]*){0,2})(\\.?)$";
    return pattern;
}

const u16string& closingSentencePattern()
{
    // The final mark is required, so a closing phrase that merely ends the text without one is not
    // taken as a finished closing sentence.
    static const u16string pattern = u"(?:^|[.!?\\n])[ \\t]*" + leadInPiece(7) + u"(?i:" + closingPhrases() + u"|"
        + u16string(courtesy) + u"|bye(?:[- ]bye)?|bye for now)[.!?][ \\t]*$";
    return pattern;
}

bool isSignatureName(u16string_view candidate, u16string_view exclusionPattern)
{
    if (matchesWhole(candidate, exclusionPattern))
        return false;
    return !hasNonNameWord(nameWordsWithoutPeriods(candidate));
}

// Runs through a row of refusals and builds the block only if none applies. The less there is
// between closing and name, the stricter the tests. An accepted "Best regards Sam" becomes "Best
// regards," and "Sam" on a line of its own, after a blank line.
std::optional<u16string> boundedClosingReplacement(const RegexMatch& match, u16string_view text,
    const GreetingContext& greeting)
{
    const TextRange range = match.range();
    // substr throws for a position past the end, hence the min.
    const u16string_view prefix = text.substr(0, std::min(range.location, text.size()));
    if (!startsAfter(range, greeting) || isVerbatimRequest(prefix))
        return std::nullopt;

    // The sentence end before the closing was only an abbreviation's period ("etc.", "U.S.").
    const u16string lastWord = text::lowercased(lastWordFromFirstLetter(prefix));
    if (isAbbreviation(lastWord) || regex::hasMatch(u"^(?:\\p{L}\\.)+$", lastWord))
        return std::nullopt;

    const u16string_view matched = substring(text, range);
    const u16string_view separator = match.groupText(text, 2);
    const bool hasComma = separator.find(u',') != u16string_view::npos;
    const bool hasLineFeed = separator.find(u'\n') != u16string_view::npos;
    const bool separated = hasComma || hasLineFeed;
    const bool startsWithLineFeed = matched.starts_with(u'\n');

    // "Thanks so much. Best regards ..." already closed the e-mail.
    if (!separated && regex::hasMatch(closingSentencePattern(), prefix))
        return std::nullopt;
    // Without a comma the layout has to speak for a closing: a match that opens with a single line
    // feed is refused, and after a blank line the text before it must end in a sentence mark.
    if (!hasComma) {
        if (regex::hasMatch(u"^\\n(?![ \\t]*\\n)", matched))
            return std::nullopt;
        if (startsWithLineFeed && !regex::hasMatch(u"[.!?][\"'’”)\\]]*[ \\t]*$", prefix))
            return std::nullopt;
    }
    // Stacked short closing lines are left as the speaker set them.
    if (startsWithLineFeed) {
        const u16string lastLine = lastNonBlankPiece(prefix, u"\n");
        // If the closing has a comma itself, the short line before it must end in one too to count
        // as stacked: "Thanks," stops the rewrite, "Thanks" does not.
        if ((!hasComma || lastLine.ends_with(u',')) && whitespaceWordCount(lastLine) <= 2)
            return std::nullopt;
    }
    // A closing on the same line as the sentence before it needs at least three words in that
    // sentence. After "Great stuff." there are two, so it is refused.
    if (hasLineFeed && !hasComma && !startsWithLineFeed
        && whitespaceWordCount(lastNonBlankPiece(prefix, u".!?\n")) < 3)
        return std::nullopt;

    const u16string_view closing = match.groupText(text, 1);
    // With only spaces before the name, "Best Regards Sam" is refused for its inner capital, while
    // "Best regards Sam" goes on to the name tests.
    if (!separated && containsUppercaseLetterAfterFirst(closing))
        return std::nullopt;

    const u16string_view name = match.groupText(text, 3);
    const std::vector<u16string> words = nameWordsWithoutPeriods(name);
    const bool excluded = std::any_of(words.begin(), words.end(), [&](const u16string& word) {
        const bool nonName = nonNameWords().contains(word) || boundedClosingExtraNonNameWords().contains(word);
        // Words that are both ordinary words and names are let through only when a comma or line
        // break sets them apart. A title is refused either way.
        const bool nameLike = separated && nameLikeWords().contains(word);
        return (nonName && !nameLike) || personTitleWords().contains(word);
    });
    if (excluded || (!words.empty() && imperativeVerbs().contains(words.front())))
        return std::nullopt;

    const NameKeys keys = emailNameKeys(name);
    // A name that shares a key with the recipient or with the text before the closing more likely
    // refers to someone mentioned than to the sender.
    if (shareNameKey(keys, emailNameKeys(greeting.recipient)) || shareNameKey(keys, emailNameKeys(prefix)))
        return std::nullopt;

    // A blank line between closing and name is kept; other separators become a comma and one line
    // break.
    const bool emptyLine = regex::hasMatch(u"\\n[ \\t]*\\n", separator);
    u16string block = u"\n\n";
    block += closing;
    block += u',';
    block += emptyLine ? u"\n\n" : u"\n";
    block += name;
    return block;
}

std::optional<ClosingBlock> closingBlock(u16string_view text, const GreetingContext& greeting)
{
    const std::vector<RegexMatch> matches = regex::allMatches(closingBlockPattern(), text);
    if (matches.empty() || !startsAfter(matches.back().range(), greeting))
        return std::nullopt;
    const RegexMatch& match = matches.back();
    const u16string_view phrases = match.groupText(text, 1);
    const std::optional<TextRange> addressWord = match.group(2);
    const std::optional<TextRange> mark = match.group(3);
    const std::optional<TextRange> name = match.group(4);

    std::optional<u16string_view> address;
    std::optional<u16string_view> signature;
    std::optional<u16string_view> signatureMark;
    bool bare = false;
    // Address words are excluded so that a capitalised "Buddy" is not taken for the sender.
    const auto passes = [&](u16string_view candidate) { return isSignatureName(candidate, buddyAddressPattern()); };
    // Two cases leave everything unset and so end without a rebuild: a name in group 4 that fails
    // the test, and an ordinary word after the comma followed by yet another name.
    if (!addressWord || matchesWhole(match.groupText(text, 2), buddyAddressPattern())) {
        // No word after a comma, or a casual address word ("Thanks, buddy").
        if (!name) {
            bare = true;
            if (addressWord)
                address = match.groupText(text, 2);
        } else if (passes(match.groupText(text, 4))) {
            if (addressWord)
                address = match.groupText(text, 2);
            signature = match.groupText(text, 4);
            if (mark)
                signatureMark = match.groupText(text, 3);
        }
    } else if (!name) {
        // "Thanks, John": the word after the comma is the signature.
        signature = match.groupText(text, 2);
        // The comma before group 2 is not captured, so it is set by hand.
        signatureMark = u",";
        bare = true;
    }

    // True when the closing has several parts, as in "Take care. Talk soon", or starts with a
    // lead-in word.
    const bool split = regex::hasMatch(u"[,.!][ \\t]+\\S", phrases)
        || regex::hasMatch(u"^(?i:all right|alright|okay|ok|anyway|so|and)\\b", phrases);
    bool rebuild = false;
    if (!signature) {
        // A lone "Take care." stays where it is; a split closing or one with an address word gets
        // its own paragraph.
        rebuild = bare && (split || address);
    } else {
        // A simple closing with a comma, "Take care, John", is not rebuilt here, but "Take care.
        // John" is, because the period wrongly parts the two. It becomes "Take care," with "John"
        // on the next line.
        rebuild = passes(*signature) && !sharesKeyWithRecipient(*signature, greeting)
            && !regex::hasMatch(u"^(?i:and)\\b", phrases) && (split || address || signatureMark == u".");
    }
    if (!rebuild)
        return std::nullopt;

    u16string block = u"\n\n";
    block += phrases;
    if (address) {
        block += u", ";
        block += *address;
    }
    if (signature) {
        // Only "!" survives before a signature; a period or a missing mark turns into a comma.
        block += signatureMark == u"!" ? u"!" : u",";
        block += u'\n';
        block += *signature;
    } else {
        // Without a signature the block still ends in a mark: "Take care. Talk soon, buddy" gains
        // a period.
        block += mark ? match.groupText(text, 3) : u".";
    }
    return ClosingBlock{match.range(), std::move(block)};
}

std::optional<u16string> signatureReplacement(const RegexMatch& match, u16string_view text,
    const std::optional<GreetingContext>& greeting)
{
    const TextRange range = match.range();
    const u16string name = nameWithoutSentencePeriod(match.groupText(text, 4));
    const std::vector<u16string> words = nameWords(name);
    // The name pattern takes any capitalised word, so a pronoun has to be turned away by its first
    // word.
    if (!words.empty() && signaturePronouns().contains(words.front()))
        return std::nullopt;

    const bool sameLine = match.group(2).has_value();
    // "Thanks, John" written to John is a thank-you, not a signature.
    if (sameLine && (!greeting || !startsAfter(range, *greeting) || sharesKeyWithRecipient(name, *greeting)))
        return std::nullopt;

    u16string_view mark = u",";
    if (match.group(2))
        mark = match.groupText(text, 2);
    else if (match.group(3))
        mark = match.groupText(text, 3);

    u16string_view lineBreak = u"\n";
    if (!sameLine) {
        // Groups 1 and 4 take part in every match of the pattern, so both can be read without a
        // check.
        const std::size_t between = match.group(1)->end();
        const u16string_view gap = text.substr(between, match.group(4)->location - between);
        if (regex::hasMatch(u"\\n[ \\t]*\\n", gap))
            lineBreak = u"\n\n";
    }

    // A closing at the very start of the text has nothing to be set apart from and gets no leading
    // blank line.
    u16string replacement = range.location != 0 ? u"\n\n" : u"";
    replacement += match.groupText(text, 1);
    replacement += mark;
    replacement += lineBreak;
    replacement += name;
    replacement += match.groupText(text, 5);
    return replacement;
}

std::optional<u16string> courtesySignatureReplacement(const RegexMatch& match, u16string_view text,
    const std::optional<GreetingContext>& greeting)
{
    const u16string name = nameWithoutSentencePeriod(match.groupText(text, 3));
    const u16string_view phrase = match.groupText(text, 1);
    const u16string_view phraseMark = match.groupText(text, 2);
    // This test comes before the word-list test, so the recipient's line gets its paragraph even
    // if the name is also an ordinary word. Groups 3 and 4 are copied as they stand, with their
    // final punctuation.
    if (greeting && sharesKeyWithRecipient(name, *greeting)) {
        // "Have a great day, Sam!" to Sam stays one line, in a paragraph of its own.
        u16string line = u"\n\n";
        line += phrase;
        line += phraseMark;
        line += u' ';
        line += match.groupText(text, 3);
        line += match.groupText(text, 4);
        return line;
    }
    if (hasNonNameWord(nameWords(name)))
        return std::nullopt;
    u16string replacement = u"\n\n";
    replacement += phrase;
    // "Have a great day. Sam." becomes "Have a great day," above "Sam"; "!" and "?" are kept, and
    // the mark after the name is dropped.
    replacement += phraseMark == u"." ? u"," : phraseMark;
    replacement += u'\n';
    replacement += name;
    return replacement;
}

std::optional<u16string> finalNameSignatureReplacement(const RegexMatch& match, u16string_view text,
    const std::optional<GreetingContext>& greeting)
{
    const TextRange range = match.range();
    // The period before the name belonged to "Dr." or "U.S." and ended no sentence.
    const u16string lastToken = lastSpaceSeparatedWord(text.substr(0, std::min(range.location, text.size())));
    // The pattern asks for two or more lettered periods, so "U.S." is refused while the "B." of
    // "plan B." can still end a sentence.
    if (commonAbbreviations().contains(text::lowercased(lastToken)) || regex::hasMatch(u"^(?:\\p{L}\\.){2,}$", lastToken))
        return std::nullopt;
    const u16string_view name = match.groupText(text, 1);
    if (hasNonNameWord(nameWords(name)))
        return std::nullopt;
    // A bare name without closing words is thin evidence, so a greeting is required here and its
    // recipient must be neither casual nor the same person.
    if (!greeting || isCasualRecipient(greeting->recipient) || sharesKeyWithRecipient(name, *greeting)
        || !startsAfter(range, *greeting))
        return std::nullopt;
    u16string replacement = u"\n\n";
    replacement += name;
    // The period returns only after an initial: "John Q." keeps it, "Sam." becomes "Sam".
    if (letterCount(lastSpaceSeparatedWord(name)) == 1)
        replacement += match.groupText(text, 2);
    return replacement;
}

} // namespace sayloft::DeterministicFormat
