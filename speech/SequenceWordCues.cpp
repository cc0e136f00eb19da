#include "speech/SequenceWordCues.h"

#include "speech/WordLists.h"

#include "speech/PauseMarks.h"
#include "speech/SpokenMarkWords.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <optional>

namespace sayloft::WrittenForm {
namespace {

constexpr std::array<std::string_view, 5> ordinals { "first", "second", "third", "fourth", "fifth" };
constexpr std::array<std::string_view, 2> lastSteps { "finally", "lastly" };
constexpr std::array<std::string_view, 2> nextSteps { "next", "then" };

// Words after an ordinal that make a phrase, not a step ("first thing", "second half",
// "first of all" is taken whole).
constexpr std::array<std::string_view, 44> phraseAfterOrdinal {
    "thing", "things", "step", "steps", "item", "items", "option", "options", "time", "times", "place",
    "class", "half", "quarter", "floor", "party", "round", "person", "people", "prize", "day", "week",
    "month", "year", "name", "line", "one", "of", "and", "or", "is", "are", "was", "were", "to", "in",
    "at", "on", "hand", "aid", "by", "for", "with", "from",
};

// Words before a step inside a sentence: "every second", "one second", "wait a second".
constexpr std::array<std::string_view, 6> notBeforeStep { "every", "one", "per", "each", "this", "that" };

struct Opener {
    std::size_t start = 0; // the first word of the sequence word ("and finally" starts at "and")
    std::size_t last = 0;  // the word the comma follows
    int ordinal = 0;       // 1 to 5, 0 for next/then/after that/finally/lastly
    bool closes = false;   // finally, lastly
};

std::string_view at(const std::vector<std::string_view>& words, std::size_t i)
{
    return i < words.size() ? words[i] : std::string_view();
}

// Inside a series (`marks` given: the pause marks so far) a pause after an ordinal parts it from
// the next word: "... the database second |pause| round the migration" is a step, where "second
// round" said in one go is a phrase.
std::optional<Opener> openerAt(const std::vector<std::string_view>& words, std::size_t i, const std::vector<WordMark>* marks = nullptr)
{
    std::size_t start = i;
    if (words[i] == "and") // "and finally", "and then"
        ++i;
    const auto word = at(words, i);
    Opener opener { start, i, 0, false };
    if (const auto found = std::find(ordinals.begin(), ordinals.end(), word); found != ordinals.end()) {
        if (start != i)
            return std::nullopt;
        opener.ordinal = static_cast<int>(found - ordinals.begin()) + 1;
        if (word == "first" && at(words, i + 1) == "of" && at(words, i + 2) == "all")
            opener.last = i + 2;
        else if (isOneOf(at(words, i + 1), phraseAfterOrdinal) && !(marks && (*marks)[i] != WordMark::none))
            return std::nullopt;
    } else if (isOneOf(word, lastSteps)) {
        opener.closes = true;
    } else if (isOneOf(word, nextSteps)) {
    } else if (word == "after" && at(words, i + 1) == "that") {
        opener.last = i + 1;
    } else {
        return std::nullopt;
    }
    // A clause must follow.
    if (opener.last + 1 >= words.size() || !canEndClause(words[opener.last]))
        return std::nullopt;
    return opener;
}

bool isProtectedAt(const std::vector<bool>& protectedWords, std::size_t i)
{
    return i < protectedWords.size() && protectedWords[i];
}

void setOff(const std::vector<std::string_view>& words, const Opener& opener, bool endBefore,
    const std::vector<bool>& protectedWords, CueMarks& cues)
{
    for (std::size_t j = opener.start; j <= opener.last; ++j)
        if (isProtectedAt(protectedWords, j))
            return;
    if (endBefore && opener.start > 0 && !isSpokenMark(words[opener.start - 1]))
        cues.marks[opener.start - 1] = WordMark::fullStop;
    for (std::size_t j = opener.start; j < opener.last; ++j)
        cues.marks[j] = WordMark::none;
    if (!isSpokenMark(words[opener.last + 1]))
        cues.marks[opener.last] = WordMark::comma;
}

} // namespace

CueMarks sequenceWordCues(const std::vector<std::string_view>& words, const std::vector<bool>& protectedWords, CueMarks cues)
{
    const std::size_t n = words.size();
    const auto markBefore = [&](std::size_t i) { return i == 0 ? WordMark::fullStop : cues.marks[i - 1]; };

    // A series: "first" at the start or where a clause can end, then the next ordinals in turn or
    // next/then/after that, and at most one finally/lastly to close it. Each later step opens
    // a sentence where the speaker paused before it; an ordinal step needs no pause when the
    // word before it can end a clause ("... the database second run ...", "... the migration
    // finally restart ...").
    std::vector<Opener> series;
    for (std::size_t i = 0; i < n; ++i) {
        const auto opener = openerAt(words, i, &cues.marks);
        if (!opener)
            continue;
        const bool paused = markBefore(opener->start) != WordMark::none;
        // Without a pause "first" may still start a series where a clause can end before it
        // ("here is the plan first back up ..."); the series needs a second step to count.
        const bool canOpen = paused || (canEndClause(words[i - 1]) && !isOneOf(words[i - 1], notBeforeStep));
        if (opener->ordinal == 1 && opener->start == i && canOpen) {
            if (series.size() < 2)
                series.assign(1, *opener);
            i = opener->last;
            continue;
        }
        if (series.empty())
            continue;
        const int expected = series.back().ordinal + 1;
        const bool ordinalStep = (opener->ordinal == expected || opener->closes) && series.back().ordinal > 0 && i > 0
            && canEndClause(words[i - 1]) && !isOneOf(words[i - 1], notBeforeStep);
        // "and finally" / "and lastly" close a series without a pause ("and" takes no pause comma).
        const bool closingStep = opener->closes && opener->start != opener->last;
        if (!(paused && (opener->ordinal == 0 || opener->ordinal == expected)) && !ordinalStep && !closingStep)
            continue;
        series.push_back(*opener);
        i = opener->last;
        if (opener->closes)
            break;
    }
    if (series.size() >= 2)
        for (const auto& opener : series)
            setOff(words, opener, true, protectedWords, cues);

    // Outside a series, an ordinal, "finally" or "lastly" that opens a sentence takes a comma.
    for (std::size_t i = 0; i < n; ++i) {
        if (markBefore(i) != WordMark::fullStop)
            continue;
        const auto opener = openerAt(words, i);
        if (opener && (opener->ordinal > 0 || opener->closes) && opener->start == i)
            setOff(words, *opener, false, protectedWords, cues);
    }
    return cues;
}

} // namespace sayloft::WrittenForm
