#include "format/lists/SpokenNumberList.h"

#include "format/common/LayoutTokens.h"
#include "format/common/SentenceStartTokens.h"
#include "text/DictationTextSafety.h"
#include "text/RegexMatch.h"
#include "text/SharedWordSets.h"
#include "text/Text.h"

#include <algorithm>
#include <array>
#include <optional>
#include <vector>

namespace sayloft::DeterministicFormat {
namespace {

// Group 1 the lead, group 2 the number word after "number", group 3 the ordinal, group 4 the
// mark after the number.
constexpr std::u16string_view markerPattern =
    u"((?:^|[,;:.!?][ \\t]+)(?:(?i:and then|and|then)[ \\t]+)?)(?:(?i:number)[ \\t]+"
    u"((?i:one|two|three|four|five|six|seven|eight|nine))|((?i:1st|2nd|3rd|4th|5th|6th|7th|8th|9th)))([,:.?])"
    u"(?=[ \\t]+\\S)";
// Sentences opening with "First," and then "Second,": the sequence lists lay these out.
constexpr std::u16string_view firstSecondPattern =
    u"(?:^|(?<=[.!?])\\s+)(?i:first),[ \\t]+[^.!?]*[.!?]\\s+(?i:second),";
constexpr std::u16string_view danglingJoinPattern = u"(?i)[ ,]+(?:and then|and)$";

constexpr std::array<std::u16string_view, 9> numberWords{
    u"one", u"two", u"three", u"four", u"five", u"six", u"seven", u"eight", u"nine"};
constexpr std::array<std::u16string_view, 9> ordinals{
    u"1st", u"2nd", u"3rd", u"4th", u"5th", u"6th", u"7th", u"8th", u"9th"};

struct Marker {
    TextRange range;       // the whole match, its lead included
    int value = 0;         // 1 to 9
    bool ordinal = false;  // "1st" rather than "number one"
    std::size_t leadStart = 0;
};

int valueIn(const std::array<std::u16string_view, 9>& table, std::u16string_view word)
{
    const std::u16string lower = text::lowercased(word);
    const auto found = std::find(table.begin(), table.end(), lower);
    return found == table.end() ? 0 : static_cast<int>(found - table.begin()) + 1;
}

bool isSentenceMark(char16_t c)
{
    return c == u'.' || c == u'!' || c == u'?';
}

// The markers that count from one, each one higher than the last and in the same form.
std::vector<Marker> numberedRun(std::u16string_view text, const std::vector<RegexMatch>& matches)
{
    std::vector<Marker> markers;
    for (const RegexMatch& match : matches) {
        Marker marker{match.range(), 0, false, match.range().location};
        if (match.group(2)) {
            marker.value = valueIn(numberWords, match.groupText(text, 2));
        } else {
            marker.value = valueIn(ordinals, match.groupText(text, 3));
            marker.ordinal = true;
        }
        markers.push_back(marker);
    }
    const auto first = std::find_if(markers.begin(), markers.end(), [](const Marker& m) { return m.value == 1; });
    std::vector<Marker> run;
    for (auto marker = first; marker != markers.end(); ++marker) {
        if (!run.empty() && (marker->ordinal != run.front().ordinal || marker->value != run.back().value + 1))
            break;
        run.push_back(*marker);
    }
    return run;
}

// Where the last item ends: after the first token of the rest that closes a sentence and is no
// title or abbreviation ("Dr.", "St."), else at the end of the text.
std::size_t lastItemEnd(std::u16string_view text, std::size_t start)
{
    const std::u16string_view rest = text.substr(start);
    // Tokens are judged one by one, so a prefix cut at a space has the rest's tokens and sentence
    // ends, its last token aside. Growing prefixes keep the search as long as the item, not the
    // whole tail.
    for (std::size_t reach = 256;; reach *= 2) {
        const std::size_t cut = reach < rest.size() ? rest.find(u' ', reach) : std::u16string_view::npos;
        const std::u16string_view prefix = rest.substr(0, cut);
        const LayoutTokens tokens(prefix);
        for (const int index : sentenceStartTokenIndices(prefix)) {
            const std::size_t closing = static_cast<std::size_t>(index) - 1;
            const std::u16string lower = text::lowercased(tokens.token(closing));
            if (titleAbbreviations().contains(lower) || extendedAbbreviations().contains(lower))
                continue;
            return start + tokens.ranges[closing].end();
        }
        if (cut == std::u16string_view::npos)
            return text.size();
    }
}

// The item's text without trailing separators or a dangling "and"; a sentence mark spoken
// before the next marker (nextLeadMark, 0 for the last item) stays with it.
std::u16string cleanItem(std::u16string_view raw, char16_t nextLeadMark)
{
    std::u16string item = text::trimmedWhitespace(raw);
    if (isSentenceMark(nextLeadMark) && !item.empty() && !isSentenceMark(item.back()))
        item += nextLeadMark;
    while (!item.empty() && (item.back() == u',' || item.back() == u';' || item.back() == u':'))
        item.pop_back();
    if (const std::optional<RegexMatch> dangling = regex::firstMatch(danglingJoinPattern, item))
        item.erase(dangling->range().location);
    return std::u16string(text::trimmedSpacesAndTabsView(item));
}

std::u16string leadIn(std::u16string_view text, const Marker& first)
{
    std::u16string lead(text::trimmedSpacesAndTabsView(text.substr(0, first.range.location)));
    if (lead.empty())
        return lead;
    const char16_t mark = text[first.range.location];
    if (isSentenceMark(mark))
        lead += mark;
    if (lead.back() == u',' || lead.back() == u';')
        lead.pop_back();
    if (!lead.empty() && !isSentenceMark(lead.back()) && lead.back() != u':')
        lead += u':';
    return lead;
}

} // namespace

std::u16string formatNumberedItem(std::size_t index, std::u16string_view text, std::u16string_view questionPattern)
{
    std::u16string item = text::capitalizedFirstLetter(text);
    if (item.empty() || !isSentenceMark(item.back()))
        item += regex::hasMatch(questionPattern, item) ? u'?' : u'.';
    std::u16string line = text::fromUtf8(std::to_string(index + 1));
    line += u". ";
    line += item;
    return line;
}

std::u16string applySpokenNumberList(std::u16string_view text, FormatEdits& edits)
{
    const std::vector<RegexMatch> matches = regex::allMatches(markerPattern, text);
    if (matches.size() < 2 || regex::hasMatch(firstSecondPattern, text))
        return std::u16string(text);
    const std::vector<Marker> run = numberedRun(text, matches);
    if (run.size() < 2)
        return std::u16string(text);

    // Each item runs from its marker to the next marker's lead; the last to its sentence end.
    const TextRanges spans = DictationTextSafety::protectedRanges(text);
    std::vector<std::u16string> items;
    std::size_t listEnd = 0;
    for (std::size_t k = 0; k < run.size(); ++k) {
        const std::size_t start = run[k].range.end();
        const bool last = k + 1 == run.size();
        const std::size_t end = last ? lastItemEnd(text, start) : run[k + 1].range.location;
        const char16_t nextLeadMark = last ? u'\0' : text[run[k + 1].range.location];
        std::u16string item = cleanItem(text.substr(start, end - start), nextLeadMark);
        if (!text::containsLetter(item))
            return std::u16string(text);
        items.push_back(std::move(item));
        listEnd = end;
    }
    const std::size_t listStart = run.front().leadStart;
    if (intersectsAny(TextRange{listStart, listEnd - listStart}, spans))
        return std::u16string(text);
    // "number one, number ten, ...": "number ten" is no marker, so it cannot start an item.
    for (const std::u16string& item : items) {
        if (text::lowercased(item).starts_with(u"number "))
            return std::u16string(text);
    }

    std::vector<std::u16string> lines;
    for (std::size_t k = 0; k < items.size(); ++k)
        lines.push_back(formatNumberedItem(k, items[k], numberedItemQuestionPattern));
    // "number two? ...": the question mark closes the item before it.
    for (std::size_t k = 1; k < run.size(); ++k) {
        if (substring(text, run[k].range).ends_with(u'?') && lines[k - 1].ends_with(u'.'))
            lines[k - 1].back() = u'?';
    }

    const std::u16string lead = leadIn(text, run.front());
    const std::u16string tail = text::trimmedWhitespace(text.substr(listEnd));
    std::u16string result;
    if (!lead.empty())
        result += lead + u"\n\n";
    result += text::join(lines, u"\n");
    if (!tail.empty())
        result += u"\n\n" + tail;
    edits.push_back(FormatEdit{std::u16string(spokenNumberListRule), std::u16string(text), result});
    return result;
}

} // namespace sayloft::DeterministicFormat
