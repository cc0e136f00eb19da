/*
 * Plans paragraph breaks in one forward pass over the sentence starts. planTopicBreaks first has
 * sequenceInteriorStarts mark the starts that an enumeration holds together, then weighs each
 * remaining start by the paragraph's length so far, its opening words and the sentence after it. A
 * start that qualifies must still leave a long enough tail and not follow a dangling condition.
 * The word tests all compare keys from topicWordKey, so the word lists must hold lower-case words
 * with straight apostrophes.
 */
#include "format/breaks/TopicShiftPlanner.h"

#include "format/common/SentenceStartTokens.h"
#include "text/DictationTextSafety.h"
#include "text/Text.h"
#include "text/WordSet.h"

namespace sayloft::DeterministicFormat {
namespace {

const WordSet& anywayOpeners()
{
    static const WordSet words{u"anyway", u"anyways", u"anyhow"};
    return words;
}

const WordSet& conditionFillers()
{
    static const WordSet words{
        u"and", u"but", u"so", u"or", u"also", u"then", u"now", u"okay", u"ok", u"yeah", u"oh", u"well", u"again", u"just",
    };
    return words;
}

const WordSet& conditionOpeners()
{
    static const WordSet words{u"if", u"unless", u"when", u"whenever"};
    return words;
}

const WordSet& conditionFollowUps()
{
    static const WordSet words{u"just", u"then", u"please", u"feel"};
    return words;
}

bool keepsInKey(char32_t c) { return text::isLetter(c) || text::isMark(c) || c == U'\''; }

bool endsWith(std::u16string_view token, char16_t c) { return !token.empty() && token.back() == c; }

} // namespace

std::u16string topicWordKey(const LayoutTokens& tokens, std::size_t i)
{
    if (i >= tokens.size())
        return {};
    const std::u16string key = text::replacingAll(text::lowercased(tokens.token(i)), u"\u2019", u"'");
    std::size_t from = 0;
    std::size_t to = key.size();
    // Only the ends are trimmed, so inner hyphens and digits stay. A token such as "42." is
    // trimmed to nothing and so matches no listed word.
    while (from < to && !keepsInKey(text::codePointAt(key, from)))
        from = text::nextCodePointIndex(key, from);
    while (to > from && !keepsInKey(text::codePointBefore(key, to)))
        to = text::previousCodePointIndex(key, to);
    return key.substr(from, to - from);
}

std::optional<bool> sequenceMarker(const LayoutTokens& tokens, std::size_t boundary)
{
    const std::u16string lead = topicWordKey(tokens, boundary);
    // Steps over one leading "and" or "so"; the comma tested below is then the one on the marker
    // word, not on the lead.
    const std::size_t i = lead == u"and" || lead == u"so" ? boundary + 1 : boundary;
    if (i >= tokens.size())
        return std::nullopt;
    const std::u16string word = topicWordKey(tokens, i);
    const bool comma = endsWith(tokens.token(i), u',');
    if (word == u"first" || word == u"firstly")
        return lead == u"and" ? std::nullopt : std::optional<bool>(false);
    if (word == u"secondly" || word == u"thirdly" || word == u"fourthly" || word == u"finally" || word == u"lastly")
        return true;
    // These words also open ordinary sentences ("Next week we ..."), so they count only with a
    // comma.
    if (word == u"second" || word == u"third" || word == u"fourth" || word == u"fifth" || word == u"next")
        return comma ? std::optional<bool>(true) : std::nullopt;
    // "And then we left" continues a sequence without a comma; "So then we left" does not.
    if (word == u"then")
        return comma || lead == u"and" ? std::optional<bool>(true) : std::nullopt;
    return std::nullopt;
}

std::vector<bool> sequenceInteriorStarts(const LayoutTokens& tokens, const std::vector<int>& sentenceStarts)
{
    const std::size_t count = tokens.size();
    std::vector<bool> interior(count + 1, false);
    std::vector<std::size_t> boundaries{0};
    for (const int s : sentenceStarts)
        if (s > 0 && static_cast<std::size_t>(s) < count)
            boundaries.push_back(static_cast<std::size_t>(s));

    bool idle = true;
    std::size_t lastMarker = 0;
    std::size_t sequenceStart = 0;
    // Boundaries up to this position are in the set already; each continuation adds only the
    // ones after it, so a long sequence costs one pass instead of one pass per marker.
    std::size_t addedThrough = 0;
    // idle means that no sequence is open. Only a "first" marker opens one; a continuation met
    // while idle marks nothing.
    for (std::size_t position = 0; position < boundaries.size(); ++position) {
        const std::size_t b = boundaries[position];
        const std::optional<bool> marker = sequenceMarker(tokens, b);
        if (!marker)
            continue;
        if (!*marker) {
            idle = false;
            sequenceStart = lastMarker = b;
        } else if (idle) {
            sequenceStart = 0;
        } else if (b - lastMarker <= static_cast<std::size_t>(TopicShiftLimits::sequenceGap)) {
            // Marks the boundaries after the sequence's start up to and including this marker.
            // With "First" at 10, a plain sentence at 20, "Then," at 30 and another sentence at
            // 40, the set gets 20 and 30; a break at 10 or 40 stays possible.
            for (std::size_t c = std::max(addedThrough, std::size_t{1}); c <= position; ++c)
                if (boundaries[c] > sequenceStart)
                    interior[boundaries[c]] = true;
            addedThrough = position + 1;
            lastMarker = b;
        } else {
            // Too far from the last marker: the sequence is closed, and later continuations are
            // ignored until another "first".
            idle = true;
            sequenceStart = 0;
        }
    }
    return interior;
}

bool opensTopicShift(const LayoutTokens& tokens, std::size_t i)
{
    // Keys past the last token are empty, so looking two tokens ahead needs no bounds check.
    const std::u16string w0 = topicWordKey(tokens, i);
    const std::u16string w1 = topicWordKey(tokens, i + 1);
    const std::u16string w2 = topicWordKey(tokens, i + 2);
    const bool comma = i < tokens.size() && endsWith(tokens.token(i), u',');
    if (w0 == u"also")
        return comma;
    if (anywayOpeners().contains(w0) || w0 == u"secondly" || w0 == u"thirdly")
        return true;
    if (w0 == u"one")
        return (w1 == u"more" || w1 == u"other" || w1 == u"last") && w2 == u"thing";
    if (w0 == u"another")
        return w1 == u"thing";
    if (w0 == u"oh")
        return w1 == u"and";
    if (w0 == u"by")
        return w1 == u"the" && w2 == u"way";
    if (w0 == u"second" || w0 == u"third" || w0 == u"fourth" || w0 == u"fifth")
        return comma;
    return false;
}

bool isDanglingCondition(const LayoutTokens& tokens, std::size_t g, std::size_t s)
{
    if (s < 1 || endsWith(tokens.token(s - 1), u'?'))
        return false;
    std::size_t i = g;
    // Passes over openers such as "Okay, so if ..." to reach the condition word. A filler that is
    // the segment's last token is not skipped.
    while (i + 1 < s) {
        const std::u16string key = topicWordKey(tokens, i);
        if (conditionFillers().contains(key))
            i += 1;
        else if (key == u"of" && topicWordKey(tokens, i + 1) == u"course")
            i += 2;
        else
            break;
    }
    // Skipping a closing "of course" may land on s itself: s opens no condition of the segment.
    if (i >= s || !conditionOpeners().contains(topicWordKey(tokens, i)))
        return false;
    // The first comma before the last token decides. "If you get a minute, call me." already has
    // its main clause, so it dangles only when the next sentence opens with a follow-up such as
    // "please". With no such comma the condition counts as open.
    for (std::size_t m = i; m + 1 < s; ++m)
        if (endsWith(tokens.token(m), u','))
            return conditionFollowUps().contains(topicWordKey(tokens, s));
    return true;
}

BreakPlan planTopicBreaks(std::u16string_view text, bool blankLine)
{
    using namespace TopicShiftLimits;
    BreakPlan plan;
    if (blankLine)
        return plan;
    const LayoutTokens tokens(text);
    const std::vector<int> starts = sentenceStartTokenIndices(text);
    if (starts.empty())
        return plan;
    const TextRanges spans = DictationTextSafety::protectedRanges(text);
    const std::vector<bool> interior = sequenceInteriorStarts(tokens, starts);
    const int count = static_cast<int>(tokens.size());

    int paragraphStart = 0;
    int segmentStart = 0;
    int sentenceCount = 0;
    for (std::size_t k = 0; k < starts.size(); ++k) {
        const int s = starts[k];
        ++sentenceCount;
        // A dictated line feed within the segment moves its start there, so the condition test
        // reads only the last line. paragraphStart stays, and the length keeps counting.
        for (int j = segmentStart + 1; j < s; ++j)
            if (tokens.gapBeforeHasLineFeed(static_cast<std::size_t>(j)))
                segmentStart = j;
        // The speaker already broke here, so counting restarts without a planned break.
        if (tokens.gapBeforeHasLineFeed(static_cast<std::size_t>(s))) {
            paragraphStart = segmentStart = s;
            sentenceCount = 0;
            continue;
        }
        const auto at = static_cast<std::size_t>(s);
        // Reads the token before s, so s must be at least 1. A skipped boundary plans no break but
        // still starts a new segment below.
        const bool skipped = liesInsideSortedSpans(tokens.boundaryOffset(at), spans)
            || (endsWithClosedSentenceMark(tokens.token(at - 1)) && firstLetterIsLowercase(tokens.token(at)))
            || interior[at];
        bool candidate = false;
        if (!skipped) {
            const int length = s - paragraphStart;
            const bool anyway = anywayOpeners().contains(topicWordKey(tokens, at));
            bool lookAhead = false;
            // An "anyway" opener after a single sentence gets no break for its wording, yet can
            // still get one through the length test.
            if (count >= topicMinimumText && length >= topicMinimumParagraph && !(sentenceCount < anywayMinimum && anyway)) {
                if (opensTopicShift(tokens, at))
                    candidate = true;
                else
                    lookAhead = length > longParagraph;
            } else {
                lookAhead = length > longParagraph;
            }
            if (lookAhead) {
                if (k + 1 == starts.size()) {
                    candidate = true;
                } else {
                    // Holds the break back only when the sentence at s is short and the next start
                    // opens a topic and can take the break itself. With s = 50, next = 54 and 100
                    // tokens, a "By the way" at 54 makes 50 wait, as the sentence has 4 tokens and
                    // 46 remain after it.
                    const int next = starts[k + 1];
                    const auto from = tokens.ranges[at].location;
                    const auto to = tokens.ranges[static_cast<std::size_t>(next)].location;
                    candidate = next - s > shortSentence || text.substr(from, to - from).find(u'\n') != std::u16string_view::npos
                        || count - next < minimumTail || interior[static_cast<std::size_t>(next)]
                        || !opensTopicShift(tokens, static_cast<std::size_t>(next));
                }
            }
        }
        // A candidate refused here leaves paragraphStart alone, so the paragraph keeps growing and
        // the next start is weighed with a greater length.
        if (candidate && count - s >= minimumTail
            && !isDanglingCondition(tokens, static_cast<std::size_t>(segmentStart), at)) {
            plan.paragraphBreaks.push_back(s);
            paragraphStart = segmentStart = s;
            sentenceCount = 0;
            continue;
        }
        segmentStart = s;
    }
    return plan;
}

} // namespace sayloft::DeterministicFormat
