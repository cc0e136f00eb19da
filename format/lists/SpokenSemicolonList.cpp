/*
 * Treats the stretch from the counted heading to the next sentence mark as one spoken list. The
 * stretch is cut at its spoken separators, the number of pieces is checked against the heading's
 * count, and the pieces are then cleaned and put together as bullets. A check that fails returns a
 * copy of the input, and the edit is recorded only after the last check, so a refusal halfway
 * through the bullets leaves `edits` untouched.
 */
#include "format/lists/SpokenSemicolonList.h"

#include "rules/literals/SpokenNumberWords.h"
#include "text/DictationTextSafety.h"
#include "text/RegexMatch.h"
#include "text/Text.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace sayloft::DeterministicFormat {
namespace {

// Group 1 the heading (count, noun and up to 80 more characters), group 2 the count.
constexpr std::u16string_view headingPattern =
    u"^(((?i:one|two|three|four|five|six|\\d+))[ \\t]+(?i:things|tasks|items|steps)\\b[^.!?\\n]{0,80})"
    u"[ \\t]+(?i:colon)[ \\t]+";
// "semicolon" named as a word rather than spoken as a separator.
constexpr std::u16string_view namedSemicolonPattern =
    u"(?i)\\b(?:word|term|phrase|token|label|text)[ \\t]+semicolon\\b|\\bsemicolon[ \\t]+semicolon\\b";
// Blanks are required on both sides and belong to the match, so "semicolons" or
// "semicolon-separated" does not split the body.
constexpr std::u16string_view separatorPattern = u"(?i)[ \\t]+semicolon[ \\t]+";
constexpr std::u16string_view leadingAndPattern = u"(?i)^and[ \\t]+";

// The search for the end of the list uses the same three marks, and the empty-item test relies on
// the closing mark being one of them.
bool isSentenceMark(char16_t c)
{
    return c == u'.' || c == u'!' || c == u'?';
}

// The body's pieces between spoken separators, empty pieces kept, each trimmed.
std::vector<std::u16string> splitItems(std::u16string_view body)
{
    std::vector<std::u16string> items;
    std::size_t start = 0;
    // Keeping empty pieces keeps the count strict: "a semicolon b semicolon " gives "a", "b" and
    // "", three pieces, so a heading that says two is refused instead of silently losing the
    // dangling separator.
    for (const RegexMatch& separator : regex::allMatches(separatorPattern, body)) {
        items.push_back(text::trimmedWhitespace(body.substr(start, separator.range().location - start)));
        start = separator.range().end();
    }
    items.push_back(text::trimmedWhitespace(body.substr(start)));
    return items;
}

} // namespace

std::u16string cleanSemicolonListItem(std::u16string_view item, char16_t closingMark)
{
    std::u16string cleaned(item);
    if (const std::optional<RegexMatch> leadingAnd = regex::firstMatch(leadingAndPattern, cleaned))
        cleaned.erase(0, leadingAnd->range().end());
    // Leading digits, quotes and other non-letters are stepped over, so "2 apples" becomes "2
    // Apples". An item with no letter at all, such as "42", skips the capital and only gets its
    // mark.
    std::size_t letter = 0;
    while (letter < cleaned.size() && !text::isLetter(text::codePointAt(cleaned, letter)))
        letter = text::nextCodePointIndex(cleaned, letter);
    if (letter < cleaned.size()) {
        std::size_t wordEnd = letter;
        while (wordEnd < cleaned.size() && !text::isWhitespace(cleaned[wordEnd]))
            ++wordEnd;
        // Only the word holding the first letter decides: "iPhone case" stays as it is, while "buy
        // iPhone" becomes "Buy iPhone".
        const std::u16string_view word = std::u16string_view(cleaned).substr(letter, wordEnd - letter);
        const std::size_t letterLength = text::firstCharacterLength(word);
        if (text::isLowercase(text::codePointAt(word, 0)) && !text::containsUppercase(word.substr(letterLength))) {
            const std::u16string capital = text::capitalizedFirstLetter(word.substr(0, letterLength));
            cleaned.replace(letter, letterLength, capital);
        }
    }
    // An empty item turns into the mark alone, one unit long, which is how
    // applySpokenSemicolonList recognises it.
    if (cleaned.empty() || !isSentenceMark(cleaned.back()))
        cleaned += closingMark;
    return cleaned;
}

std::u16string applySpokenSemicolonList(std::u16string_view text, FormatEdits& edits)
{
    const std::optional<RegexMatch> heading = regex::firstMatch(headingPattern, text);
    if (!heading)
        return std::u16string(text);
    const std::size_t bodyStart = heading->range().end();
    // The body stops before the first mark, so none of its pieces can contain one. Without a mark
    // the end of the list is unknown and the text is left alone.
    const std::size_t markAt = text.find_first_of(u".!?", bodyStart);
    if (markAt == std::u16string_view::npos)
        return std::u16string(text);
    const std::u16string_view body = text.substr(bodyStart, markAt - bodyStart);
    if (regex::hasMatch(namedSemicolonPattern, body))
        return std::u16string(text);

    const std::vector<std::u16string> items = splitItems(body);
    // The heading pattern accepts "one" and any run of digits, so the range is enforced here.
    // "Three things colon buy milk semicolon call mom semicolon and pay rent." has two separators,
    // hence three pieces, and passes.
    const std::optional<int64_t> count = SpokenCorrections::parseNumber(heading->groupText(text, 2));
    if (!count || *count < 2 || *count >= 7 || static_cast<int64_t>(items.size()) != *count)
        return std::u16string(text);
    // The range runs from the start of the text through the closing mark; a protected span further
    // on does not block the list, because the tail is only trimmed.
    const TextRanges spans = DictationTextSafety::protectedRanges(text);
    if (intersectsAny(TextRange{0, std::min(markAt + 1, text.size())}, spans))
        return std::u16string(text);

    std::vector<std::u16string> lines;
    for (std::size_t i = 0; i < items.size(); ++i) {
        const bool last = i + 1 == items.size();
        // A question or exclamation that ends the list stays with its last item.
        const char16_t closingMark = last && text[markAt] != u'.' ? text[markAt] : u'.';
        std::u16string item = cleanSemicolonListItem(items[i], closingMark);
        // An empty item ("... semicolon ." or a lone "and") would leave a bullet with no words.
        if (item.size() == 1 && isSentenceMark(item.front()))
            return std::u16string(text);
        lines.push_back(u"- " + item);
    }

    const std::u16string tail = text::trimmedWhitespace(text.substr(markAt + 1));
    // Group 1 stops before the spoken "colon", so the written one replaces it: "Three things"
    // becomes "Three things:".
    std::u16string result(heading->groupText(text, 1));
    result += u":\n\n";
    result += text::join(lines, u"\n");
    if (!tail.empty())
        result += u"\n\n" + tail;
    edits.push_back(FormatEdit{std::u16string(spokenSemicolonListRule), std::u16string(text), result});
    return result;
}

} // namespace sayloft::DeterministicFormat
