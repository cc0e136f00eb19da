/*
 * Chooses where a text gets paragraph and line breaks from two shapes: sections opened by labels
 * such as "Budget:", and a run of questions with their answers. planBreaks splits the text into
 * tokens, finds sentence starts and numbered lists, and looks for a label at each segment start.
 * One label found is enough to send the text to labelledSectionsPlan, and questionPlan is then not
 * tried. All steps share the token indices of the same text, and protected spans are kept from
 * giving labels, questions or boundaries. No plan means that neither shape fits, which leaves the
 * choice to the caller.
 */
#include "format/breaks/BreakPlanners.h"

#include "format/common/SentenceStartTokens.h"
#include "format/breaks/TopicShiftPlanner.h"
#include "text/DictationTextSafety.h"
#include "text/Text.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace sayloft::DeterministicFormat {
namespace {

const WordSet& labelPronouns()
{
    // readLabel compares these with lower-cased words, so entries must be lower case.
    static const WordSet words{u"i", u"we", u"you", u"he", u"she", u"it", u"they", u"this", u"that", u"these", u"those"};
    return words;
}

bool isLabelCharacter(char32_t c)
{
    // Digits are left out, so "Step 2:" is not read as a label.
    return text::isLetter(c) || text::isMark(c) || c == U'\'' || c == U'\u2019' || c == U'-';
}

// "^[\p{L}\p{M}][\p{L}\p{M}'’\-]*$"
bool isLabelWord(std::u16string_view token)
{
    if (token.empty())
        return false;
    const char32_t first = text::codePointAt(token, 0);
    if (!text::isLetter(first) && !text::isMark(first))
        return false;
    return text::allCodePoints(token, isLabelCharacter);
}

// "^[\p{L}\p{M}][\p{L}\p{M}'’\-]*:$"
bool isLabelWordWithColon(std::u16string_view token)
{
    // The size test keeps a lone colon from passing as a label.
    return token.size() > 1 && token.back() == u':' && isLabelWord(token.substr(0, token.size() - 1));
}

// "^\d+\.$"
bool isNumberedMarker(std::u16string_view token)
{
    if (token.size() < 2 || token.back() != u'.')
        return false;
    return text::allCodePoints(token.substr(0, token.size() - 1), text::isDigit);
}

// The marker's value; nothing for digits other than ASCII or a value beyond 64 bits.
std::optional<std::int64_t> markerNumber(std::u16string_view marker)
{
    std::int64_t value = 0;
    // Expects a token that isNumberedMarker accepted and drops its final period: "12." gives 12,
    // and "007." gives 7.
    for (const char16_t c : marker.substr(0, marker.size() - 1)) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
        if (__builtin_mul_overflow(value, 10, &value) || __builtin_add_overflow(value, c - u'0', &value))
            return std::nullopt;
    }
    return value;
}

bool endsWith(std::u16string_view token, char16_t c) { return !token.empty() && token.back() == c; }

// Flags indexed by token. An item start is the token after the marker, not the marker itself.
struct ListSets {
    std::vector<bool> openingList; // item starts of a numbered list that opens the text
    std::vector<bool> otherList;   // item starts of every other numbered list
};

// Groups markers that count upwards into runs and sorts the runs by where they begin. For "1. Buy
// milk. 2. Call Bob." with starts 1, 3 and 4, the tokens before 1 and 4 are markers, so the run is
// {1, 4}; it begins at token 1 and goes to openingList. Each start must be at least 1, since the
// token before it is read.
ListSets numberedLists(const LayoutTokens& tokens, const std::vector<int>& starts)
{
    const std::size_t count = tokens.size();
    // One slot more than there are tokens, so that a start equal to the token count still has a
    // place.
    std::vector<bool> closing(count + 1, false);
    closing[0] = true;
    for (const int s : starts)
        closing[static_cast<std::size_t>(s)] = true;

    std::vector<std::vector<int>> runs;
    std::vector<int> current;
    std::optional<std::int64_t> previous;
    for (const int s : starts) {
        const auto t = static_cast<std::size_t>(s - 1);
        // A marker counts only where it opens the text or a sentence, or follows a colon as in
        // "Steps: 1. Open"; a number that merely ends a sentence does not.
        const bool candidate = closing[t] || (t >= 1 && endsWith(tokens.token(t - 1), u':'));
        if (!candidate || !isNumberedMarker(tokens.token(t)))
            continue;
        const std::optional<std::int64_t> number = markerNumber(tokens.token(t));
        if (current.empty()) {
            // Markers 1, 2, 4 give the runs {1, 2} and {4}. An unreadable number also begins a new
            // run, and so does the marker after it. The INT64_MAX test keeps the addition from
            // overflowing.
            current = {s};
        } else if (!previous || !number || *previous == INT64_MAX || *number != *previous + 1) {
            runs.push_back(std::move(current));
            current = {s};
        } else {
            current.push_back(s);
        }
        previous = number;
    }
    if (!current.empty())
        runs.push_back(std::move(current));

    ListSets sets{std::vector<bool>(count + 1, false), std::vector<bool>(count + 1, false)};
    for (const std::vector<int>& run : runs) {
        std::vector<bool>* target = nullptr;
        // A single marker is kept only when it opens the text, and then as otherList, so its item
        // start remains a boundary. A single marker elsewhere is dropped.
        if (run.size() >= 2)
            target = run.front() == 1 ? &sets.openingList : &sets.otherList;
        else if (run.front() == 1)
            target = &sets.otherList;
        if (target)
            for (const int s : run)
                (*target)[static_cast<std::size_t>(s)] = true;
    }
    return sets;
}

std::optional<BreakPlan> labelledSectionsPlan(std::u16string_view text, bool blankLine, const LayoutTokens& tokens,
    const TextRanges& spans, const std::vector<Label>& labels, const ListSets& lists)
{
    const std::size_t count = labels.size();
    // A label that is really the text of a list item rules out sections altogether.
    for (const Label& label : labels)
        if (lists.otherList[static_cast<std::size_t>(label.start)])
            return std::nullopt;
    if (count == 1)
        return std::nullopt;

    // Question and answer label pairs: "Question: ...? Answer: ..." at least twice in a row, or
    // as the only two labels.
    const int tokenCount = static_cast<int>(tokens.size());
    std::vector<int> answerStarts;
    std::size_t i = 0;
    std::size_t j = 1;
    // From label i, k moves two labels at a time while the names keep alternating as they do at i
    // and j. Four labels Q, A, Q, A take k from 0 to 4, and labels 1 and 3 become answers. When no
    // pairing holds, the search moves on by one label.
    while (j < count) {
        std::size_t k = i;
        while (k + 1 < count && labels[k].name == labels[i].name && labels[k + 1].name == labels[j].name
            && labels[k].name != labels[k + 1].name && labels[k].value < labels[k + 1].start) {
            const auto beforeAnswer = static_cast<std::size_t>(labels[k + 1].start - 1);
            // The question must end with its mark directly before the answer label.
            if (!endsWith(tokens.token(beforeAnswer), u'?') || intersectsSortedSpans(tokens.ranges[beforeAnswer], spans))
                break;
            const int answerEnd = k + 2 < count ? labels[k + 2].start : tokenCount;
            // The answer needs at least three tokens: with its value at 10 and the next label at
            // 12 it has two, and the pairing stops.
            if (!(labels[k + 1].value + 2 < answerEnd))
                break;
            k += 2;
        }
        if (k - i >= 4 || (count == 2 && k == 2)) {
            for (std::size_t m = j; m < k; m += 2)
                answerStarts.push_back(labels[m].start);
            i = k;
            j = k + 1;
        } else {
            i = j;
            j = j + 1;
        }
    }

    // Without question pairs, three different names are needed; "Pros:" and "Cons:" alone, or
    // repeated, give no plan.
    if (answerStarts.empty()) {
        std::vector<std::u16string> names;
        for (const Label& label : labels)
            if (std::find(names.begin(), names.end(), label.name) == names.end())
                names.push_back(label.name);
        if (names.size() < 3)
            return std::nullopt;
    }

    BreakPlan plan;
    // Topic breaks are kept only ahead of the first label; from there on the labels decide.
    for (const int b : planTopicBreaks(text, blankLine).paragraphBreaks)
        if (b < labels.front().start)
            plan.paragraphBreaks.push_back(b);
    std::sort(answerStarts.begin(), answerStarts.end());
    // An answer gets just a line break, which keeps it under its question. A label at token 0 has
    // nothing before it to break from.
    for (const Label& label : labels)
        if (label.start >= 1 && !std::binary_search(answerStarts.begin(), answerStarts.end(), label.start))
            plan.paragraphBreaks.push_back(label.start);
    plan.lineBreaks = answerStarts;
    return plan;
}

std::optional<BreakPlan> questionPlan(const LayoutTokens& tokens, const TextRanges& spans, const std::vector<int>& boundaries)
{
    // Segment k runs from segmentStarts[k] up to, but not including, segmentEnds[k]; boundaries 5
    // and 9 in 12 tokens give 0-5, 5-9 and 9-12.
    std::vector<int> segmentStarts{0};
    segmentStarts.insert(segmentStarts.end(), boundaries.begin(), boundaries.end());
    std::vector<int> segmentEnds(boundaries);
    segmentEnds.push_back(static_cast<int>(tokens.size()));
    const std::size_t segments = segmentStarts.size();

    std::vector<std::size_t> questions;
    for (std::size_t k = 0; k < segments; ++k) {
        const auto last = static_cast<std::size_t>(segmentEnds[k] - 1);
        if (segmentEnds[k] > segmentStarts[k] && endsWith(tokens.token(last), u'?')
            && !intersectsSortedSpans(tokens.ranges[last], spans))
            questions.push_back(k);
    }
    // The text must open with a question and hold at least three.
    if (questions.size() < 3 || questions.front() != 0)
        return std::nullopt;
    for (std::size_t m = 0; m < questions.size(); ++m) {
        const std::size_t next = m + 1 < questions.size() ? questions[m + 1] : segments;
        // Two questions in a row, or a last question with nothing after it, reject the whole
        // shape. This also keeps the break position after a question within the text.
        if (questions[m] + 1 >= next)
            return std::nullopt;
        // Counts the tokens between this question and the next: a question ending at 5 with its
        // answer ending at 9 has four, one too few.
        if (segmentEnds[next - 1] - segmentEnds[questions[m]] < 5)
            return std::nullopt;
    }
    bool numbered = true;
    // The first question must start with "1.", the second with "2." and so on; one mismatch turns
    // off the line breaks between questions and answers, not the paragraphs.
    for (std::size_t p = 1; p <= questions.size() && numbered; ++p)
        numbered = tokens.token(static_cast<std::size_t>(segmentStarts[questions[p - 1]]))
            == text::fromUtf8(std::to_string(p) + ".");

    BreakPlan plan;
    for (std::size_t m = 1; m < questions.size(); ++m) {
        const int start = segmentStarts[questions[m]];
        if (!continuesAfterQuote(static_cast<std::size_t>(start), tokens))
            plan.paragraphBreaks.push_back(start);
    }
    if (numbered)
        for (const std::size_t q : questions) {
            const int end = segmentEnds[q];
            if (!continuesAfterQuote(static_cast<std::size_t>(end), tokens))
                plan.lineBreaks.push_back(end);
        }
    return plan;
}

} // namespace

bool continuesAfterQuote(std::size_t i, const LayoutTokens& tokens)
{
    // Both neighbours are read, so the first token and the end of the text answer false.
    if (i < 1 || i >= tokens.size())
        return false;
    return endsWithClosedSentenceMark(tokens.token(i - 1)) && firstLetterIsLowercase(tokens.token(i));
}

// Reads at most four tokens from p, the last carrying the colon. "Action Items: call Bob" at 0
// gives start 0, value 2 and the name "action items"; lower case lets repeated labels match.
std::optional<Label> readLabel(std::size_t p, const LayoutTokens& tokens, const TextRanges& spans, const WordSet& pronouns)
{
    const std::size_t windowEnd = std::min(p + 4, tokens.size());
    std::vector<std::u16string> words;
    for (std::size_t j = p; j < windowEnd; ++j) {
        if (intersectsSortedSpans(tokens.ranges[j], spans))
            return std::nullopt;
        // A label may follow a line feed but may not run across one.
        if (j > p && tokens.gapBeforeHasLineFeed(j))
            return std::nullopt;
        const std::u16string_view token = tokens.token(j);
        if (isLabelWordWithColon(token)) {
            words.push_back(text::lowercased(token.substr(0, token.size() - 1)));
            // A colon on the last token has no value after it, so it is no label.
            if (j + 1 >= tokens.size())
                return std::nullopt;
            // Keeps phrases such as "he said:" from opening a section; a pronoun alone before the
            // colon is still accepted.
            if (words.size() >= 2 && pronouns.contains(words.front()))
                return std::nullopt;
            return Label{static_cast<int>(p), static_cast<int>(j + 1), text::join(words, u" ")};
        }
        if (!isLabelWord(token))
            return std::nullopt;
        words.push_back(text::lowercased(token));
    }
    return std::nullopt;
}

std::optional<BreakPlan> planBreaks(std::u16string_view text, bool blankLine)
{
    const LayoutTokens tokens(text);
    const std::size_t count = tokens.size();
    if (count < 2)
        return std::nullopt;
    const TextRanges spans = DictationTextSafety::protectedRanges(text);
    const std::vector<int> starts = sentenceStartTokenIndices(text);
    const ListSets lists = numberedLists(tokens, starts);

    // Sentence boundaries, without the item starts of an opening numbered list (each marker
    // stays with its item text) and without boundaries inside a protected span.
    std::vector<int> boundaries;
    // With "1. Why now?" the boundary after "1." is dropped, so the marker and question form one
    // segment. Otherwise the first segment would be "1." alone, and questionPlan would refuse the
    // text.
    for (const int s : starts)
        if (!lists.openingList[static_cast<std::size_t>(s)]
            && !liesInsideSortedSpans(tokens.boundaryOffset(static_cast<std::size_t>(s)), spans))
            boundaries.push_back(s);

    std::vector<int> segmentStarts{0};
    segmentStarts.insert(segmentStarts.end(), boundaries.begin(), boundaries.end());
    // Line feeds add places to look for labels only; questionPlan gets the sentence boundaries
    // without them.
    for (std::size_t u = 1; u < count; ++u)
        if (tokens.gapBeforeHasLineFeed(u) && !intersectsSortedSpans(tokens.ranges[u], spans))
            segmentStarts.push_back(static_cast<int>(u));
    std::sort(segmentStarts.begin(), segmentStarts.end());
    // A token can start both a sentence and a line. Left in twice, it would give the same label
    // twice and upset the counts and pairing; unique needs the sort first.
    segmentStarts.erase(std::unique(segmentStarts.begin(), segmentStarts.end()), segmentStarts.end());

    std::vector<Label> labels;
    for (const int start : segmentStarts)
        if (std::optional<Label> label = readLabel(static_cast<std::size_t>(start), tokens, spans, labelPronouns()))
            labels.push_back(std::move(*label));

    if (!labels.empty())
        return labelledSectionsPlan(text, blankLine, tokens, spans, labels, lists);
    return questionPlan(tokens, spans, boundaries);
}

} // namespace sayloft::DeterministicFormat
