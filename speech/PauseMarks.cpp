#include "speech/PauseMarks.h"

#include "speech/WordLists.h"

#include "speech/QuestionLeads.h"
#include "speech/SpokenMarkWords.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <string_view>

namespace sayloft::WrittenForm {
namespace {

// A comma needs a pause of about a sixth of a word, a sentence end about two fifths; never
// less than 60 ms and 140 ms, whatever the pace.
constexpr double commaShareOfWord = 0.17;
constexpr double fullStopShareOfWord = 0.42;
constexpr int commaFloorFrames = 6;
constexpr int fullStopFloorFrames = 14;

// Words after which a clause cannot end: articles, possessives, conjunctions, "to", "of", and
// words that lead into the next one ("how much", "rather cold").
constexpr std::array<std::string_view, 28> noMarkAfter {
    "the", "a", "an", "my", "your", "our", "their", "its", "of", "to", "and", "or", "nor", "but",
    "because", "than", "i", "i'm", "i'll", "we", "they", "whose", "how", "which", "very", "rather",
    "quite", "such",
};

// Words that go on with the clause before them: a pause in front of them is a comma at most.
constexpr std::array<std::string_view, 6> continuesClause {
    "and", "or", "nor", "but", "because", "than",
};

// Words that take no comma in front of them: lists are written without the serial comma.
constexpr std::array<std::string_view, 2> noCommaBefore { "and", "or" };

// Words that cannot open a clause or an aside: a short pause before one is the speaker's breath
// ("move the launch to next week", "the first option is to delay"), not a comma. A pause long
// enough to end a sentence still does ("In the morning we left").
constexpr std::array<std::string_view, 13> cannotOpenAside {
    "to", "at", "of", "is", "are", "was", "were", "for", "in", "on", "from", "by", "into",
};

// Correction cues, closed by a comma when a mark opens them.
// One-word cues ("wait", "sorry") are left out: "yes, sorry for the delay" is no correction.
constexpr std::array<std::array<std::string_view, 2>, 4> correctionCues { {
    { "no", "wait" }, { "i", "mean" }, { "or", "rather" }, { "no", "sorry" },
} };

int frames(const WordSegment& word)
{
    return word.endFrame - word.startFrame + 1;
}

bool timed(const WordSegment& word)
{
    return word.startFrame >= 0 && word.endFrame >= word.startFrame;
}

// The number of words of the cue that starts at `at`, or 0.
std::size_t cueLength(const std::vector<WordSegment>& words, std::size_t at)
{
    for (const auto& cue : correctionCues) {
        if (words[at].word != cue[0])
            continue;
        if (at + 1 < words.size() && words[at + 1].word == cue[1])
            return 2;
    }
    return 0;
}

} // namespace

bool canEndClause(std::string_view word)
{
    return !isOneOf(word, noMarkAfter);
}

PauseThresholds pauseThresholds(const std::vector<WordSegment>& words)
{
    std::vector<int> lengths;
    lengths.reserve(words.size());
    for (const auto& word : words)
        if (timed(word))
            lengths.push_back(frames(word));
    if (lengths.empty())
        return { commaFloorFrames, fullStopFloorFrames };
    const auto middle = lengths.begin() + static_cast<std::ptrdiff_t>(lengths.size() / 2);
    std::nth_element(lengths.begin(), middle, lengths.end());
    const double pace = *middle;
    return {
        std::max(commaFloorFrames, static_cast<int>(pace * commaShareOfWord + 0.5)),
        std::max(fullStopFloorFrames, static_cast<int>(pace * fullStopShareOfWord + 0.5)),
    };
}

std::vector<WordMark> pauseMarks(const std::vector<WordSegment>& words, const std::vector<bool>& protectedWords)
{
    const std::size_t n = words.size();
    std::vector<WordMark> marks(n, WordMark::none);
    if (n < 2)
        return marks;
    const auto limits = pauseThresholds(words);
    const auto isProtected = [&](std::size_t i) { return i < protectedWords.size() && protectedWords[i]; };
    std::vector<std::string_view> spelled;
    spelled.reserve(n);
    for (const auto& word : words)
        spelled.emplace_back(word.word);
    // "ok, is it ready": an inverted question after the pause is a clause of its own.
    const auto opensAside = [&](std::size_t i) {
        return !isOneOf(words[i].word, cannotOpenAside) || opensQuestionAfterComma(spelled, i, n);
    };

    for (std::size_t i = 0; i + 1 < n; ++i) {
        const auto& word = words[i];
        const auto& next = words[i + 1];
        if (!timed(word) || !timed(next) || (isProtected(i) && isProtected(i + 1)))
            continue;
        if (!canEndClause(word.word))
            continue;
        const int gap = next.startFrame - word.endFrame - 1;
        if (gap >= limits.fullStop)
            marks[i] = isOneOf(next.word, continuesClause) ? WordMark::comma : WordMark::fullStop;
        // Beside a mark the speaker says ("today colon buy milk"), the formatter writes the mark:
        // a pause comma there would stand next to it.
        else if (gap >= limits.comma && !isOneOf(next.word, noCommaBefore) && opensAside(i + 1)
            && !isSpokenMark(word.word) && !isSpokenMark(next.word))
            marks[i] = WordMark::comma;
    }

    // A correction cue after a mark continues the sentence and closes with a comma.
    for (std::size_t i = 1; i < n; ++i) {
        if (marks[i - 1] == WordMark::none)
            continue;
        const std::size_t length = cueLength(words, i);
        const std::size_t last = i + length - 1;
        if (length == 0 || last + 1 >= n)
            continue;
        marks[i - 1] = WordMark::comma;
        for (std::size_t j = i; j < last; ++j)
            marks[j] = WordMark::none;
        if (!isProtected(last + 1))
            marks[last] = WordMark::comma;
    }
    return marks;
}

} // namespace sayloft::WrittenForm
