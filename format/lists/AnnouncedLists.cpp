/*
 * Turns a list announced with a count, such as "three things: A, milk, B, bread, and C, eggs.",
 * into lettered lines and starts a new paragraph where the text goes on after it. All markers are
 * checked before anything changes, so a text that does not qualify comes back as it was, with no
 * edit. The markers are then replaced from last to first while the offsets of the last item are
 * carried over into the new text. The searches for the following sentence use those offsets, so
 * protected ranges are computed again on the rewritten text.
 */
#include "format/lists/AnnouncedLists.h"

#include "format/common/PatternAlternatives.h"
#include "format/common/ReplacementLoop.h"
#include "format/common/SentenceSplitting.h"
#include "format/lists/SequenceLists.h"
#include "rules/literals/SpokenNumberWords.h"
#include "text/DictationTextSafety.h"
#include "text/RegexCache.h"
#include "text/RegexMatch.h"
#include "text/SharedWordSets.h"
#include "text/Text.h"

#include <algorithm>
#include <array>
#include <optional>
#include <span>
#include <vector>

namespace sayloft::DeterministicFormat {
namespace {

// Six is the highest count that the marker letters A to F can fill. Digits may announce more, but
// "7 items" is turned down later because no seventh letter can match.
constexpr std::array<std::u16string_view, 5> countWords { u"two", u"three", u"four", u"five", u"six" };
constexpr std::array<std::u16string_view, 8> listNouns {
    u"items", u"things", u"tasks", u"steps", u"points", u"parts", u"questions", u"changes",
};

// "three things ... :" up to the end of its sentence.
const std::u16string& announcementPattern()
{
    // Built once, on first use. An announcement has to end in a full stop or colon; "!", "?" or a
    // line feed before that prevents the match.
    static const std::u16string pattern = u"(?i)\\b(\\d+|" + joinedAlternatives(countWords) + u")[ \\t]+(?:"
        + joinedAlternatives(listNouns) + u")\\b[^.!?:\\n]*[.:]";
    return pattern;
}
// Group 1 the separator, group 2 an "and" dropped with the marker, group 3 the letter.
constexpr std::u16string_view markerPattern = u"((?<=[.!?:])[ \\t]+|,[ \\t]+)((?i:and)[ \\t]+)?([A-F]),[ \\t]+";
// The lookahead guarantees a character after the gap, so sentenceEndAfterList can read it without
// a bounds check. A full stop at the very end of the text gives no gap.
constexpr std::u16string_view fullStopGapPattern = u"(?<=\\.)[ \\t]+(?=\\S)";
constexpr std::u16string_view summaryOpenerPattern =
    u"(?<=[.!?])[ \\t]+(?=(?i:These|Those|Together|All of these|All of those)\\b)";
// Matches "J." as well as "U.S.": one or more single letters, each with its own full stop.
constexpr std::u16string_view initialsPattern = u"^(?:\\p{L}\\.)+$";
constexpr std::u16string_view shortCapitalisedPattern = u"^\\p{Lu}\\p{Ll}{0,4}\\.$";

// How far back the word before a full stop is looked for.
constexpr std::size_t wordWindow = 40;

// The markers of the announced list, or nothing when the list does not qualify.
std::optional<std::vector<RegexMatch>> listMarkers(std::u16string_view text)
{
    // Only the first announcement in the text is tried. If no list follows it directly, a later
    // announcement is not considered.
    const std::optional<RegexMatch> announcement = regex::firstMatch(announcementPattern(), text);
    if (!announcement)
        return std::nullopt;
    const std::optional<int64_t> count = SpokenCorrections::parseNumber(announcement->groupText(text, 1));
    if (!count || *count < 2)
        return std::nullopt;
    const std::size_t listStart = announcement->range().end();
    const TextRanges spans = DictationTextSafety::protectedRanges(text);

    std::vector<RegexMatch> markers;
    // Markers are collected to the end of the text, not just to the end of the list. A stray ", D,
    // " in a later sentence therefore raises the number found and the whole list is refused.
    for (RegexMatch& match : regex::allMatches(markerPattern, text)) {
        if (match.range().location >= listStart && !intersectsAny(match.range(), spans))
            markers.push_back(std::move(match));
    }
    // The first marker must touch the announcement, and the number of markers must equal the
    // announced count exactly. The empty check comes first because front() needs an element.
    if (markers.empty() || markers.front().range().location != listStart || static_cast<int64_t>(markers.size()) != *count)
        return std::nullopt;
    for (std::size_t i = 0; i < markers.size(); ++i) {
        const std::u16string_view letter = markers[i].groupText(text, 3);
        // Letters must run A, B, C without a gap or repeat; at i = 2 only "C" passes.
        if (letter.size() != 1 || letter.front() != static_cast<char16_t>(u'A' + i))
            return std::nullopt;
        // From the second marker on, a comma must introduce it. "milk. B, bread" refuses the list,
        // because the item before B already ended as a sentence.
        if (i > 0 && !markers[i].groupText(text, 1).starts_with(u','))
            return std::nullopt;
    }
    return markers;
}

// Where the list ends in the rewritten text, and where its last item's words begin.
struct RewrittenList {
    std::u16string text;
    // Just past the last marker's replacement, including the item's first letter if that was
    // capitalised. The full stop in "C. " lies before it and so is never taken for the end of a
    // sentence.
    std::size_t end = 0;
    std::size_t lastItemStart = 0;
};

RewrittenList rewriteMarkers(std::u16string_view text, const std::vector<RegexMatch>& markers, FormatEdits& edits)
{
    const TextRanges spans = DictationTextSafety::protectedRanges(text);
    std::vector<RangeReplacement> changes;
    RewrittenList list;
    // Runs backwards so that the last marker's offsets are set first and each earlier marker can
    // then shift them by its own change in length.
    for (std::size_t i = markers.size(); i-- > 0;) {
        const RegexMatch& marker = markers[i];
        TextRange range = marker.range();
        std::u16string replacement;
        // Later markers turn their comma into the full stop that ends the previous item: "milk, B,
        // bread" becomes "milk.", a line feed and "B. Bread".
        if (marker.groupText(text, 1).starts_with(u','))
            replacement += i == 0 ? u"," : u".";
        replacement += i == 0 ? u"\n\n" : u"\n";
        replacement += marker.groupText(text, 3);
        replacement += u". ";
        const std::size_t itemOffset = replacement.size();

        // The item's first word gains its capital unless it already has one inside ("iPhone").
        // A protected literal ("https://...") keeps its spelling.
        const std::u16string_view rest = text.substr(range.end());
        std::size_t wordLength = 0;
        while (wordLength < rest.size() && !text::isWhitespace(rest[wordLength]))
            ++wordLength;
        // If the text ends right after the marker, the word and its first character are empty and
        // nothing is capitalised.
        const std::u16string_view word = rest.substr(0, wordLength);
        const std::u16string_view first = text::firstCharacter(word);
        const bool lowerFirst = !first.empty() && text::isLowercase(text::firstCodePoint(first))
            && !text::containsUppercase(word.substr(first.size()))
            && !intersectsAny(TextRange{range.end(), first.size()}, spans);
        if (lowerFirst) {
            replacement += text::capitalizedFirstLetter(first);
            // The letter joins the replaced range, so marker and capital form one change and one
            // edit.
            range.length += first.size();
        }

        const std::u16string_view before = substring(text, range);
        if (before != replacement)
            edits.push_back(FormatEdit{std::u16string(letterListRule), std::u16string(before), replacement});
        // Signed, because dropping "and" can shorten the text: ", and C, e" has 10 units and its
        // replacement 6, which gives -4.
        const std::ptrdiff_t delta = static_cast<std::ptrdiff_t>(replacement.size()) - static_cast<std::ptrdiff_t>(range.length);
        if (i + 1 == markers.size()) {
            list.end = range.location + replacement.size();
            list.lastItemStart = range.location + itemOffset;
        } else {
            list.end = static_cast<std::size_t>(static_cast<std::ptrdiff_t>(list.end) + delta);
            list.lastItemStart = static_cast<std::size_t>(static_cast<std::ptrdiff_t>(list.lastItemStart) + delta);
        }
        changes.push_back(RangeReplacement{range, std::move(replacement)});
    }
    // The changes were gathered last to first and are put back into text order before they are
    // applied.
    std::reverse(changes.begin(), changes.end());
    list.text = replacingRanges(text, changes);
    return list;
}

bool isLetterOrDigit(char32_t c)
{
    return text::isLetter(c) || text::isDigit(c);
}

// The text from its first letter or digit on.
std::u16string_view fromFirstLetterOrDigit(std::u16string_view piece)
{
    std::size_t i = 0;
    while (i < piece.size() && !isLetterOrDigit(text::codePointAt(piece, i)))
        i = text::nextCodePointIndex(piece, i);
    return piece.substr(i);
}

// The word before a full stop at `end`, full stop included, from the last 40 code units.
std::u16string_view wordBefore(std::u16string_view text, std::size_t end)
{
    // Looks at no more than 40 code units, which bounds the work for each full stop; a longer word
    // loses its beginning.
    std::size_t start = end > wordWindow ? end - wordWindow : 0;
    if (start > 0 && start < end && (text[start] & 0xFC00) == 0xDC00)
        ++start; // never start inside a surrogate pair
    const std::u16string_view window = text.substr(start, end - start);
    std::size_t pieceStart = window.size();
    while (pieceStart > 0 && window[pieceStart - 1] != u' ' && window[pieceStart - 1] != u'\t')
        --pieceStart;
    // Drops an opening quote or bracket, so "(Dr." is looked up as "Dr.".
    return fromFirstLetterOrDigit(window.substr(pieceStart));
}

bool isNameLike(std::u16string_view piece)
{
    const std::u16string_view word = fromFirstLetterOrDigit(piece);
    if (word.empty())
        return false;
    if (text::startsWithUppercase(word))
        return true;
    std::u16string_view trimmed = word;
    while (!trimmed.empty() && (trimmed.front() == u'.' || trimmed.front() == u','))
        trimmed.remove_prefix(1);
    while (!trimmed.empty() && (trimmed.back() == u'.' || trimmed.back() == u','))
        trimmed.remove_suffix(1);
    // A lower-case word counts as part of a name only if it is a known particle; full stops and
    // commas around it are removed first.
    return nameParticles().contains(text::lowercased(trimmed));
}

// The spaces after the full stop that closes the last item, or nothing when that full stop
// may be an abbreviation's.
std::optional<TextRange> sentenceEndAfterList(const RewrittenList& list, const TextRanges& spans)
{
    const std::u16string_view text = list.text;
    bool noTitlePending = true;
    std::size_t titlePosition = 0;
    for (const RegexMatch& match : regex::allMatches(fullStopGapPattern, text)) {
        const TextRange gap = match.range();
        if (gap.location < list.end || intersectsAny(gap, spans))
            continue;
        const std::u16string_view word = wordBefore(text, gap.location);
        const char32_t next = text::codePointAt(text, gap.end());
        // A lower-case letter or a number after the gap means the sentence goes on, so the search
        // moves to the next full stop.
        if (text::isLowercase(next) || text::isNumber(next))
            continue;
        const std::u16string lower = text::lowercased(word);
        // The word still has its full stop here, so only table entries spelled with one can match.
        // A title does not end the search: the position after it is kept, and the next suitable
        // full stop is judged by the words in between.
        if (titleAbbreviations().contains(lower)) {
            noTitlePending = false;
            titlePosition = gap.end();
            continue;
        }
        if (extendedAbbreviations().contains(lower) || commonAbbreviations().contains(lower))
            return std::nullopt;
        if (regex::hasMatch(initialsPattern, word))
            return std::nullopt;
        // The list gave the last item's first word its capital: a one-word item ("Bread.") is
        // no abbreviation.
        const bool beginsLastItem = gap.location - word.size() == list.lastItemStart;
        if (!beginsLastItem && text::isUppercase(next) && regex::hasMatch(shortCapitalisedPattern, word))
            return std::nullopt;
        if (noTitlePending)
            return gap;
        const std::vector<std::u16string> pieces =
            text::splitAtSpacesAndTabs(text.substr(titlePosition, gap.location - titlePosition));
        // After a title, one to four words that all look like a name are accepted, as in "Dr.
        // Miller. Thanks". With any other wording the result is nothing, and only a summary opener
        // can still start a paragraph.
        if (!pieces.empty() && pieces.size() <= 4 && std::all_of(pieces.begin(), pieces.end(), [](const std::u16string& piece) {
                return isNameLike(piece);
            }))
            return gap;
        return std::nullopt;
    }
    return std::nullopt;
}

std::optional<TextRange> firstSummaryOpener(std::u16string_view text, std::size_t from, const TextRanges& spans)
{
    for (const RegexMatch& match : regex::allMatches(summaryOpenerPattern, text)) {
        if (match.range().location >= from && !intersectsAny(match.range(), spans))
            return match.range();
    }
    return std::nullopt;
}

} // namespace

std::u16string applyAnnouncedLists(std::u16string_view text, FormatEdits& edits)
{
    const std::optional<std::vector<RegexMatch>> markers = listMarkers(text);
    if (!markers)
        return std::u16string(text);
    RewrittenList list = rewriteMarkers(text, *markers, edits);

    const TextRanges spans = DictationTextSafety::protectedRanges(list.text);
    const std::optional<TextRange> sentenceEnd = sentenceEndAfterList(list, spans);
    const std::optional<TextRange> summary = firstSummaryOpener(list.text, list.end, spans);
    // The explicit move is needed because a member of a local object is not moved automatically on
    // return.
    if (!sentenceEnd && !summary)
        return std::move(list.text);
    // The earlier position wins. When both name the same gap, as in "Eggs. These are all.", the
    // edit carries the paragraph rule and not the summary rule.
    const bool useSentenceEnd = sentenceEnd && (!summary || sentenceEnd->location <= summary->location);
    const TextRange chosen = useSentenceEnd ? *sentenceEnd : *summary;
    const std::u16string_view rule = useSentenceEnd ? paragraphAfterListRule : listSummaryBreakRule;

    std::u16string result = std::move(list.text);
    // Recorded before the replacement, while the chosen range still covers the original spaces.
    edits.push_back(FormatEdit{std::u16string(rule), std::u16string(substring(result, chosen)), u"\n\n"});
    result.replace(chosen.location, chosen.length, u"\n\n");
    // Later summary sentences ("... Those are all.") open paragraphs of their own.
    RegexMatch afterBreak;
    // The range ends just past the two inserted line feeds, hence the + 2.
    afterBreak.groups.push_back(TextRange{0, chosen.location + 2});
    insertBreaks(summaryOpenerPattern, result, listSummaryBreakRule, edits, afterBreak);
    return result;
}

// Exposes the same table the announcement pattern is built from, so a rule using it agrees on
// which words count.
std::span<const std::u16string_view> announcementCountWords()
{
    return countWords;
}

std::span<const std::u16string_view> announcementNouns()
{
    return listNouns;
}

} // namespace sayloft::DeterministicFormat
