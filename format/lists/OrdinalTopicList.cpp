/*
 * Finds sentences that open like "The first thing is" and "The second one was" and starts each on
 * its own line. The matches become items, which must count up from one, or the text is returned as
 * it came. Breaks are then chosen for the list as a whole, recorded from last to first and applied
 * together. Last, a list of single-sentence items gets a paragraph break behind it, searched for
 * in the rewritten text.
 */
#include "format/lists/OrdinalTopicList.h"

#include "format/common/ReplacementLoop.h"
#include "format/common/SentenceSplitting.h"
#include "text/DictationTextSafety.h"
#include "text/RegexMatch.h"
#include "text/Text.h"

#include <array>
#include <utility>

namespace sayloft::DeterministicFormat {
namespace {

// The match itself covers only the gap before the item; the words stand in a lookahead, so
// replacing the match cannot alter them. Group 1 is the ordinal.
constexpr std::u16string_view topicPattern =
    u"(?:(?<=[.!?])[ \\t]+|(?<=\\n)|^)(?=(?:(?i:and then|and|then)[ \\t]+)?(?i:the)[ \\t]+"
    u"((?i:first|second|third|fourth|fifth|1st|2nd|3rd|4th|5th))"
    u"(?:[ \\t]+(?i:thing|one|item|step|part|point|option|idea|question|issue|reason))?[ \\t]+(?i:is|was|would|will)\\b)";

constexpr std::array<std::u16string_view, 5> nextOrdinals{u"first", u"second", u"third", u"fourth", u"fifth"};

int ordinalValue(std::u16string_view word)
{
    static constexpr std::array<std::pair<std::u16string_view, int>, 10> values{{
        {u"first", 1}, {u"1st", 1}, {u"second", 2}, {u"2nd", 2}, {u"third", 3},
        {u"3rd", 3}, {u"fourth", 4}, {u"4th", 4}, {u"fifth", 5}, {u"5th", 5},
    }};
    const std::u16string lower = text::lowercased(word);
    for (const auto& [name, value] : values) {
        if (name == lower)
            return value;
    }
    return 0;
}

struct TopicItem {
    TextRange lead;    // the spaces before the item (empty at a line start)
    TextRange ordinal; // the ordinal word
};

} // namespace

std::u16string applyOrdinalTopicList(std::u16string_view text, FormatEdits& edits)
{
    const TextRanges spans = DictationTextSafety::protectedRanges(text);
    std::vector<TopicItem> items;
    for (const RegexMatch& match : regex::allMatches(topicPattern, text)) {
        const std::optional<TextRange> ordinal = match.group(1);
        if (!ordinal || intersectsAny(*ordinal, spans))
            continue;
        items.push_back(TopicItem{match.range(), *ordinal});
    }
    if (items.size() < 2)
        return std::u16string(text);
    // "First" followed by "third" gives 3 where 2 is due, so the whole text stays as it is rather
    // than being laid out in part.
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (ordinalValue(substring(text, items[i].ordinal)) != static_cast<int>(i) + 1)
            return std::u16string(text);
    }

    // Stays true while no item before the last runs past one sentence. The last is left out
    // because its end is not known yet.
    bool single = true;
    for (std::size_t i = 0; i + 1 < items.size() && single; ++i) {
        const std::size_t start = items[i].ordinal.location;
        const std::size_t end = std::max(start, items[i + 1].lead.location);
        single = !hasSentenceEndBeforeLastWord(text.substr(start, end - start));
    }

    std::vector<RangeReplacement> changes;
    std::ptrdiff_t shift = 0;
    for (std::size_t i = items.size(); i-- > 0;) {
        const TextRange lead = items[i].lead;
        if (lead.length == 0)
            continue;
        // One long item spaces out the whole list: blank lines between all items instead of single
        // line feeds.
        const std::size_t lineFeeds = (i == 0 || !single) ? 2 : 1;
        std::u16string replacement(lineFeeds, u'\n');
        const std::u16string_view before = substring(text, lead);
        if (replacement == before)
            continue;
        // Two one-space leads in a single-sentence list become two line feeds and one, so shift
        // ends at +1 and moves the last ordinal one place right.
        shift += static_cast<std::ptrdiff_t>(replacement.size()) - static_cast<std::ptrdiff_t>(lead.length);
        edits.push_back(FormatEdit{std::u16string(ordinalTopicListRule), std::u16string(before), replacement});
        changes.insert(changes.begin(), RangeReplacement{lead, std::move(replacement)});
    }
    std::u16string result = replacingRanges(text, changes);
    // Every replaced run lies before the last item's ordinal word.
    const std::size_t lastOrdinal = static_cast<std::size_t>(static_cast<std::ptrdiff_t>(items.back().ordinal.location) + shift);

    if (!single)
        return result;
    const std::optional<std::u16string_view> nextWord =
        items.size() < nextOrdinals.size() ? std::optional(nextOrdinals[items.size()]) : std::nullopt;
    const std::optional<TextRange> gap = nextSentenceBreak(result, lastOrdinal, false, nextWord);
    if (!gap)
        return result;
    edits.push_back(FormatEdit{std::u16string(paragraphAfterListRule), std::u16string(substring(result, *gap)), u"\n\n"});
    result.replace(gap->location, gap->length, u"\n\n");
    return result;
}

} // namespace sayloft::DeterministicFormat
