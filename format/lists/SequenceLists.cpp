/*
 * Turns spoken sequences into lines, in one pass for ordinal words and one for number words. The
 * opening of the text is analysed first for an announced count, and that result steers both
 * passes. A pass collects marker words as items, adds markers without a comma and a closing
 * "Finally,", then checks that the items count up without a gap and agree with the announcement.
 * Only then does it rewrite the markers, look for the end of the list and break before summary
 * sentences. Positions belong to the text they were matched in, so they are shifted or matched
 * anew after each rewrite.
 */
#include "format/lists/SequenceLists.h"

#include "format/common/ReplacementLoop.h"
#include "format/common/SentenceSplitting.h"
#include "rules/literals/SpokenNumberWords.h"
#include "text/DictationTextSafety.h"
#include "text/Text.h"

#include <algorithm>
#include <array>
#include <set>
#include <vector>

namespace sayloft::DeterministicFormat {
namespace {

// Anchored to the start of the text, so a request made later is not an announcement. Group 1 is
// the count, and up to three words may stand before the noun, as in "Give me three quick things".
constexpr std::u16string_view announcementPattern =
    u"(?i)^(?:make|create|give me|here are|I need|I want you to do)\\b[ \\t]+(?:(?:a|an)[ \\t]+)?"
    u"(one|two|three|four|five|six|\\d+)(?:-item)?(?:[ \\t]+[\\p{L}\\p{M}'’-]+){0,3}[ \\t]+"
    u"(?:checklist|list|things|items|tasks|steps)\\b";
// The lookahead bars counts and list nouns from the filler words. "two items and three tasks" thus
// gives two mentions; without it, "items and three" would pass as filler and hide the second
// count.
constexpr std::u16string_view countMentionPattern =
    u"(?i)\\b(one|two|three|four|five|six|\\d+)(?:-item)?(?:[ \\t]+(?!(?:one|two|three|four|five|six|\\d+|"
    u"checklist|list|things|items|tasks|steps)\\b)[\\p{L}\\p{M}'’-]+){0,3}[ \\t]+(?:checklist|list|things|items|tasks|steps)\\b";
// An empty remainder passes, and so does "for the launch"; a comma or other words after the
// announcement make the match fail.
constexpr std::u16string_view plainRemainderPattern =
    u"(?i)^[ \\t]*(?:(?:for|with)\\b[^,\\n]*|that[ \\t]+(?:includes?|contains?)\\b[^,\\n]*)?$";
constexpr std::u16string_view sourcePhrasePattern =
    u"(?i)\\b(?:according to|per|as (?:directed|stated|specified) by|on (?:the )?advice of|under (?:the )?direction of)\\b";
// "one" is not in this list, so "one thing" states no count.
constexpr std::u16string_view statedCountPattern =
    u"(?i)\\b(\\d+|two|three|four|five|six)[ \\t]+(?:[\\p{L}'’-]+[ \\t]+){0,2}"
    u"(?:things|items|tasks|steps|points|parts|questions|changes|updates|notes|checks|options|reasons)\\b";

constexpr std::u16string_view numberedLinePattern = u"(?m)^[ \\t]*\\d+\\.[ \\t]*\\z";
// The lookbehind tells verbs from nouns: "The doctor orders rest." matches at "orders", while "the
// orders" or "three orders" does not count as reporting.
constexpr std::u16string_view reportingSentencePattern =
    u"(?i)(?:^|[.!?]\\s+)[^.!?\\n]{1,120}\\b(?<!\\b(?:a|an|the|my|our|your|his|her|their|its|some|few|several|many|"
    u"these|those|two|three|four|five|six|\\d{1,3})[ \\t])(?:says|said|reads|read|states|stated|shows|showed|instructs|"
    u"instructed|directs|directed|specifies|specified|explains|explained|requests|requested|recommends|recommended|"
    u"requires|required|orders|ordered|commands|commanded|notes|noted|indicates|indicated)\\b[^.!?\\n]*[.!?][ \\t]*$";
constexpr std::u16string_view listingSentencePattern =
    u"(?i)(?:^|[.!?]\\s+)[^.!?\\n]{1,120}\\b(?<!\\b(?:a|an|the|my|our|your|his|her|their|its|some|few|several|many|"
    u"these|those|two|three|four|five|six|\\d{1,3})[ \\t])(?:lists|listed|includes|included|contains|contained)\\b"
    u"[^.!?\\n]*[.!?][ \\t]*$";

// The empty third group keeps the numbering of the other item patterns, so layoutPass can read
// groups 1 to 3 from an item whichever pattern found it.
constexpr std::u16string_view finalItemPattern =
    u"(?<=[.!?])\\s+((?i:and)[ \\t]+)?((?i:lastly|finally))()[ \\t]*,[ \\t]+";
constexpr std::u16string_view summaryPattern =
    u"(?<=[.!?])\\s+(?=(?i:These|Those|Together|All of these|All of those)\\b)";
// After an ordinal these nouns make a phrase ("third party"), not a comma-less item.
constexpr std::u16string_view ordinalPhraseNouns =
    u"(?i:quarters?|party|parties|times?|floors?|base|place|grade|rounds?|persons?|half|class|hand|rows?|world)";

// The position of a word is its item index, so the words must stay in counting order and in lower
// case, since indexOf lowercases only what it is given.
struct WordList {
    std::array<std::u16string_view, 5> words;
    bool ordinal;

    std::optional<std::size_t> indexOf(std::u16string_view word) const
    {
        const std::u16string lower = text::lowercased(word);
        for (std::size_t i = 0; i < words.size(); ++i) {
            if (words[i] == lower)
                return i;
        }
        return std::nullopt;
    }

    std::u16string joined() const
    {
        std::u16string joined;
        for (std::u16string_view word : words) {
            if (!joined.empty())
                joined += u'|';
            joined += word;
        }
        return joined;
    }

    // Group 1 is a leading "and", group 2 the marker word, group 3 a tail such as " and finally".
    // The white space before the marker and the comma with its spaces belong to the match, so the
    // replacement has to write them again.
    std::u16string itemPattern() const
    {
        return u"(?:^|(?<=[.!?])\\s+|(?<=\\n))((?i:and)[ \\t]+)?((?i:" + joined()
            + u"))((?:[ \\t]+(?i:and)[ \\t]+(?i:last|lastly|finally))?),[ \\t]+";
    }

    // A lowercase letter must follow, and none of the phrase nouns: "Third we" is an item, "Third
    // party" is not. Groups 1 and 3 are empty to keep the shared numbering.
    std::u16string commaLessItemPattern() const
    {
        return u"(?<=[.!?])\\s+()((?i:" + joined() + u"))()[ \\t]+(?!" + std::u16string(ordinalPhraseNouns)
            + u"\\b)(?=\\p{Ll})";
    }
};

const WordList& ordinalWords()
{
    static const WordList list{{u"first", u"second", u"third", u"fourth", u"fifth"}, true};
    return list;
}

const WordList& numberWords()
{
    static const WordList list{{u"one", u"two", u"three", u"four", u"five"}, false};
    return list;
}

// What the opening of the dictation asks for; read once and held for both passes.
struct RequestAnalysis {
    std::optional<RegexMatch> announcement;
    std::optional<int64_t> announcedCount;
    // Different values only: "three things" said twice in the first sentence counts as one, "two
    // items and three tasks" as two.
    std::size_t distinctCounts = 0;
    bool plainRequest = false;
};

struct Item {
    RegexMatch match;
    // Zero-based place the marker claims: "second" has 1. A closing "Finally" has no place of its
    // own and takes the next free one.
    std::size_t index = 0;
};

bool isSentenceMark(char16_t c)
{
    return c == u'.' || c == u'!' || c == u'?';
}

bool isLineTerminator(char16_t c)
{
    return c == u'\n' || c == u'\v' || c == u'\f' || c == u'\r' || c == u'\u0085' || c == u'\u2028' || c == u'\u2029';
}

// The closing mark is left out. With it, the remainder after "Give me three things" would be "."
// instead of empty, and the request would no longer be plain.
std::u16string_view firstSentenceOf(std::u16string_view text)
{
    std::size_t end = 0;
    while (end < text.size() && !isSentenceMark(text[end]) && text[end] != u'\n')
        ++end;
    return text.substr(0, end);
}

RequestAnalysis analyseRequest(std::u16string_view text)
{
    RequestAnalysis request;
    request.announcement = regex::firstMatch(announcementPattern, text);
    if (request.announcement)
        request.announcedCount = SpokenCorrections::parseNumber(request.announcement->groupText(text, 1));
    const std::u16string_view firstSentence = firstSentenceOf(text);
    std::set<int64_t> counts;
    for (const RegexMatch& mention : regex::allMatches(countMentionPattern, firstSentence)) {
        if (const std::optional<int64_t> count = SpokenCorrections::parseNumber(mention.groupText(firstSentence, 1)))
            counts.insert(*count);
    }
    request.distinctCounts = counts.size();
    request.plainRequest = isPlainListRequest(request.announcement, firstSentence);
    return request;
}

// The last line of the text (after its last line terminator): the only place a numbered line
// ending the text can stand.
bool endsWithNumberedLine(std::u16string_view before)
{
    std::size_t end = before.size();
    while (end > 0 && (before[end - 1] == u' ' || before[end - 1] == u'\t'))
        --end;
    // A full stop after a digit is the least a numbered line needs, so the regex is spared for
    // other endings. The size test keeps both lookbacks inside the text.
    if (end < 2 || before[end - 1] != u'.' || !text::isDigit(text::codePointBefore(before, end - 1)))
        return false;
    std::size_t lineStart = end;
    while (lineStart > 0 && !isLineTerminator(before[lineStart - 1]))
        --lineStart;
    return regex::hasMatch(numberedLinePattern, before.substr(lineStart));
}

// The reporting and listing patterns can only match the last sentence of the text: from the
// sentence mark before it (or the start of the text). Matching that tail alone keeps the
// candidate tests linear in the length of the dictation.
bool lastSentenceMatches(std::u16string_view pattern, std::u16string_view before)
{
    std::size_t end = before.size();
    // One closing line break is dropped before the trailing spaces, with "\r\n" taken as a single
    // break, so that the sentence mark before it can be found.
    if (before.ends_with(u"\r\n"))
        end -= 2;
    else if (end > 0 && isLineTerminator(before[end - 1]))
        --end;
    while (end > 0 && (before[end - 1] == u' ' || before[end - 1] == u'\t'))
        --end;
    if (end == 0 || !isSentenceMark(before[end - 1]))
        return false;
    std::size_t start = end - 1;
    while (start > 0 && !isSentenceMark(before[start - 1]))
        --start;
    // Steps back onto the previous sentence mark, which the patterns need as their left edge. For
    // "Hi. Bob says so." the tail tested is ". Bob says so."; with no earlier mark it is the whole
    // text.
    start = start > 0 ? start - 1 : 0;
    return regex::hasMatch(pattern, before.substr(start));
}

// Tells whether the text before a marker rules it out. A numbered line such as "2." directly
// before it rejects any marker. The sentence tests apply only to index 0, the start of a list, so
// later items and the closing "Finally" (no index) skip them. "The report says this. First, ..."
// is therefore not taken as a list start.
bool prefixRejects(std::u16string_view text, std::size_t location, std::optional<std::size_t> wordIndex,
    const RequestAnalysis& request)
{
    const std::u16string_view before = text.substr(0, std::min(location, text.size()));
    if (endsWithNumberedLine(before))
        return true;
    if (wordIndex != std::optional<std::size_t>(0))
        return false;
    if (lastSentenceMatches(reportingSentencePattern, before))
        return true;
    return !request.announcement && lastSentenceMatches(listingSentencePattern, before);
}

// True for an empty vector as well, so callers check the size themselves.
bool hasConsecutiveIndices(const std::vector<Item>& items)
{
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (items[i].index != i)
            return false;
    }
    return true;
}

std::u16string_view between(std::u16string_view text, const RegexMatch& first, const RegexMatch& second)
{
    // The clamping yields an empty view instead of a wrapped length should the second match start
    // before the first one ends.
    const std::size_t start = std::min(first.range().end(), text.size());
    const std::size_t end = std::clamp(second.range().location, start, text.size());
    return text.substr(start, end - start);
}

// Until the gates of step 5 are passed nothing is written to the text or to edits, so each early
// return hands the text back untouched and leaves no record.
std::u16string layoutPass(std::u16string text, const WordList& list, const RequestAnalysis& request, FormatEdits& edits)
{
    const TextRanges spans = DictationTextSafety::protectedRanges(text);
    const std::u16string itemPattern = list.itemPattern();

    // 1. Candidates.
    std::vector<Item> items;
    for (RegexMatch& match : regex::allMatches(itemPattern, text)) {
        const std::optional<std::size_t> index = list.indexOf(match.groupText(text, 2));
        if (!index || intersectsAny(match.range(), spans) || prefixRejects(text, match.range().location, index, request))
            continue;
        if (*index == 0 && !match.groupText(text, 1).empty())
            continue; // "and first," never starts a list
        items.push_back(Item{std::move(match), *index});
    }
    if (items.empty())
        return text;

    // 2. A count stated before the first item.
    const std::optional<int64_t> statedCount = countStatedBefore(items.front().match, text);
    // Also true when no count was stated, which means step 3 adds nothing without one. It reads
    // items at each call and so follows the list as it grows.
    const auto reachedStatedCount = [&] {
        return !statedCount || static_cast<int64_t>(items.size()) >= *statedCount;
    };

    // 3. Items after the second that lack their comma, up to the stated count.
    if (list.ordinal && items.size() >= 2 && hasConsecutiveIndices(items)) {
        const std::size_t lastCandidate = items.back().match.range().location;
        for (RegexMatch& match : regex::allMatches(list.commaLessItemPattern(), text)) {
            if (match.range().location <= lastCandidate)
                continue;
            const std::optional<std::size_t> index = list.indexOf(match.groupText(text, 2));
            if (intersectsAny(match.range(), spans) || prefixRejects(text, match.range().location, index, request))
                continue;
            // With four steps stated and "First," and "Second," found, "Third we" has index 2,
            // equal to the two items held, and is added. The first marker out of step ends the
            // search.
            if (reachedStatedCount() || index != items.size())
                break;
            items.push_back(Item{std::move(match), *index});
        }
    }

    // 4. A closing "Finally," / "Lastly," item.
    bool hasFinal = false;
    if (items.size() >= 2 && hasConsecutiveIndices(items)) {
        hasFinal = !items.back().match.groupText(text, 3).empty();
        // A stated count that is already met leaves no room for a closing item.
        if (!hasFinal && (!statedCount || *statedCount > static_cast<int64_t>(items.size()))) {
            const std::size_t lastLocation = items.back().match.range().location;
            for (RegexMatch& match : regex::allMatches(finalItemPattern, text)) {
                if (match.range().location <= lastLocation)
                    continue;
                // The closing item is taken only if the item before it stays on one line and
                // within one sentence; otherwise "Finally" may belong to later prose.
                const std::u16string_view lastItem = between(text, items.back().match, match);
                const bool taken = !prefixRejects(text, match.range().location, std::nullopt, request)
                    && !intersectsAny(match.range(), spans) && lastItem.find(u'\n') == std::u16string_view::npos
                    && !hasSentenceEndBeforeLastWord(lastItem);
                if (taken) {
                    items.push_back(Item{std::move(match), items.size()});
                    hasFinal = true;
                }
                // Only the first "Finally," or "Lastly," after the last item is tried, whether it
                // was taken or not.
                break;
            }
        }
    }

    // 5. Gates.
    if (request.distinctCounts >= 2 || (request.announcement && !request.plainRequest))
        return text;
    if (items.size() < 2 || !hasConsecutiveIndices(items))
        return text;
    // "Give me three things" followed by only two markers fails here, even if those two are in
    // step.
    if (request.announcedCount && *request.announcedCount != static_cast<int64_t>(items.size()))
        return text;

    // 6. Some item other than the last holds more than one sentence.
    bool multiSentence = false;
    for (std::size_t i = 0; i + 1 < items.size() && !multiSentence; ++i)
        multiSentence = hasSentenceEndBeforeLastWord(between(text, items[i].match, items[i + 1].match));

    // 7. Each item on a line of its own; the first opens a paragraph.
    std::vector<RangeReplacement> changes;
    std::ptrdiff_t shift = 0;
    for (std::size_t i = items.size(); i-- > 0;) {
        const RegexMatch& match = items[i].match;
        const TextRange range = match.range();
        const std::u16string_view matched = substring(text, range);
        std::size_t lineFeeds = 0;
        // An item at the start of the text or right after a line feed needs no break of its own
        // and keeps zero.
        if (range.location > 0 && text[range.location - 1] != u'\n') {
            const std::size_t minimum = (i == 0 || multiSentence) ? 2 : 1;
            // Breaks already there are never reduced: three line feeds before "Second," stay three
            // even where one would do.
            lineFeeds = std::max(newlines(matched).size(), minimum);
        }
        // Rebuilds the marker from its groups, which drops stray spaces and supplies a missing
        // comma: " Third " becomes a line feed and "Third, ".
        std::u16string replacement(lineFeeds, u'\n');
        replacement += match.groupText(text, 1);
        replacement += match.groupText(text, 2);
        replacement += match.groupText(text, 3);
        replacement += u", ";
        if (replacement == matched)
            continue;
        shift += static_cast<std::ptrdiff_t>(replacement.size()) - static_cast<std::ptrdiff_t>(range.length);
        edits.push_back(FormatEdit{std::u16string(enumeratedListRule), std::u16string(matched), replacement});
        changes.push_back(RangeReplacement{range, std::move(replacement)});
    }
    // Collected from last to first, the changes are turned round into text order before they are
    // applied.
    std::reverse(changes.begin(), changes.end());
    // All changes end at or before the end of the last marker, so their summed growth moves
    // exactly this point. With two one-space leads, " First, " grows by one and " Second, " by
    // none, giving a shift of 1.
    const std::size_t afterLastLead = static_cast<std::size_t>(static_cast<std::ptrdiff_t>(items.back().match.range().end()) + shift);
    text = replacingRanges(text, changes);

    // 8.-10. The next topic after the list starts a paragraph.
    const bool complete = hasFinal || (statedCount && *statedCount == static_cast<int64_t>(items.size()))
        || (request.announcedCount && *request.announcedCount == static_cast<int64_t>(items.size()));
    // After three items this is the word for the fourth; after five the list has no next word.
    const std::optional<std::u16string_view> nextWord =
        items.size() < list.words.size() ? std::optional(list.words[items.size()]) : std::nullopt;
    if (!multiSentence) {
        if (const std::optional<TextRange> gap = nextSentenceBreak(text, afterLastLead, complete, nextWord)) {
            edits.push_back(FormatEdit{std::u16string(paragraphAfterListRule), std::u16string(substring(text, *gap)), u"\n\n"});
            text.replace(gap->location, gap->length, u"\n\n");
        }
    }

    // 11. Summary sentences after the last item start paragraphs.
    const std::vector<RegexMatch> laidOut = regex::allMatches(itemPattern, text);
    if (!laidOut.empty())
        insertBreaks(summaryPattern, text, listSummaryBreakRule, edits, laidOut.back());
    return text;
}

} // namespace

bool isPlainListRequest(const std::optional<RegexMatch>& announcement, std::u16string_view firstSentence)
{
    if (!announcement)
        return false;
    // This end was measured in the full text, so firstSentence must begin where that text begins.
    // The size test also keeps substr from throwing.
    const std::size_t end = announcement->range().end();
    if (firstSentence.size() < end)
        return false;
    const std::u16string_view rest = firstSentence.substr(end);
    return regex::hasMatch(plainRemainderPattern, rest) && !regex::hasMatch(sourcePhrasePattern, rest);
}

std::optional<int64_t> countStatedBefore(const RegexMatch& firstItem, std::u16string_view text)
{
    const std::u16string_view before = text.substr(0, std::min(firstItem.range().location, text.size()));
    // The last piece between sentence marks and line feeds that holds a letter.
    std::u16string_view piece;
    std::size_t end = before.size();
    while (true) {
        std::size_t start = end;
        while (start > 0 && !isSentenceMark(before[start - 1]) && before[start - 1] != u'\n')
            --start;
        const std::u16string_view candidate = before.substr(start, end - start);
        if (text::containsLetter(candidate)) {
            piece = candidate;
            break;
        }
        if (start == 0)
            break;
        // Steps over the mark or line feed to the piece before it. In "There are four steps. 1."
        // the empty end and " 1" hold no letter, so the search arrives at "There are four steps".
        end = start - 1;
    }
    std::vector<int64_t> counts;
    for (const RegexMatch& match : regex::allMatches(statedCountPattern, piece)) {
        if (const std::optional<int64_t> count = SpokenCorrections::parseNumber(match.groupText(piece, 1)))
            counts.push_back(*count);
    }
    // Equal counts are not merged here: "two tasks and two notes" holds two mentions and so states
    // no count.
    if (counts.size() != 1)
        return std::nullopt;
    return counts.front();
}

std::u16string newlines(std::u16string_view text)
{
    return std::u16string(static_cast<std::size_t>(std::count(text.begin(), text.end(), u'\n')), u'\n');
}

void insertBreaks(std::u16string_view pattern, std::u16string& text, std::u16string_view rule, FormatEdits& edits,
    const RegexMatch& after)
{
    // Spans, matches and the end of `after` are all compared as positions, so `after` must have
    // been matched in this same state of the text.
    const TextRanges spans = DictationTextSafety::protectedRanges(text);
    const std::vector<RegexMatch> matches = regex::allMatches(pattern, text);
    std::vector<RangeReplacement> changes;
    for (auto match = matches.rbegin(); match != matches.rend(); ++match) {
        const TextRange range = match->range();
        if (intersectsAny(range, spans) || range.location < after.range().end())
            continue;
        const std::u16string_view matched = substring(text, range);
        if (matched == u"\n\n")
            continue;
        // Copies the matched text into the edit now, because the view points into the string that
        // is reassigned below.
        edits.push_back(FormatEdit{std::u16string(rule), std::u16string(matched), u"\n\n"});
        changes.push_back(RangeReplacement{range, u"\n\n"});
    }
    std::reverse(changes.begin(), changes.end());
    text = replacingRanges(text, changes);
}

std::u16string applySpokenSequenceLists(std::u16string_view text, FormatEdits& edits)
{
    // Read from the untouched text, before the first pass can add line feeds that would cut the
    // first sentence short. The passes use only its counts and whether an announcement exists, not
    // its positions, so it stays valid for the rewritten text.
    const RequestAnalysis request = analyseRequest(text);
    std::u16string result = layoutPass(std::u16string(text), ordinalWords(), request, edits);
    return layoutPass(std::move(result), numberWords(), request, edits);
}

} // namespace sayloft::DeterministicFormat
