#include "speech/CountedItemCues.h"

#include "speech/CountMarkers.h"
#include "speech/SpokenMarkWords.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <optional>

namespace sayloft::WrittenForm {
namespace {

bool isProtectedAt(const std::vector<bool>& protectedWords, std::size_t i)
{
    return i < protectedWords.size() && protectedWords[i];
}

// Sets off one item marker spanning `start`..`last`: none of the speaker's pauses inside it
// ("number |pause| two"), a comma after it, and a comma before it (before "and" when the marker
// follows one) unless a sentence already ends there.
void setOffMarker(std::size_t start, std::size_t last, const std::vector<std::string_view>& words, CueMarks& cues)
{
    for (std::size_t i = start; i < last; ++i)
        cues.marks[i] = WordMark::none;
    if (last + 1 < words.size() && !isSpokenMark(words[last + 1]))
        cues.marks[last] = WordMark::comma;
    std::size_t before = start;
    if (before > 0 && words[before - 1] == "and") {
        cues.marks[before - 1] = WordMark::none;
        --before;
    }
    if (before > 0 && cues.marks[before - 1] == WordMark::none && !isSpokenMark(words[before - 1]))
        cues.marks[before - 1] = WordMark::comma;
}

constexpr std::array<std::string_view, 14> listNouns {
    "things", "items", "points", "steps", "tasks", "options", "questions", "reasons", "parts", "ideas",
    "changes", "issues", "goals", "topics",
};

constexpr std::string_view letters = "abcdefghij";

} // namespace

CueMarks countedItemCues(const std::vector<std::string_view>& words, const std::vector<bool>& protectedWords, CueMarks cues)
{
    const std::size_t n = words.size();
    // The markers counting from one in step; the first run of two or more is the list.
    std::vector<std::size_t> run;
    for (std::size_t i = 0; i + 1 < n; ++i) {
        if (!canStartCountMarker(words, i) || isProtectedAt(protectedWords, i))
            continue;
        const auto value = countValue(words[i + 1]);
        if (!value)
            continue;
        if (*value == 1 && run.size() < 2)
            run.assign(1, i);
        else if (!run.empty() && *value == static_cast<int>(run.size()) + 1)
            run.push_back(i);
        else if (run.size() >= 2)
            break;
        ++i;
    }
    if (run.size() < 2)
        return cues;
    for (const std::size_t start : run)
        setOffMarker(start, start + 1, words, cues);
    return cues;
}

CueMarks letteredItemCues(const std::vector<std::string_view>& words, const std::vector<bool>& protectedWords, CueMarks cues)
{
    const std::size_t n = words.size();
    for (std::size_t noun = 1; noun + 1 < n; ++noun) {
        if (std::find(listNouns.begin(), listNouns.end(), words[noun]) == listNouns.end() || words[noun + 1] != "a")
            continue;
        // The count a few words before the noun ("two things", "three quick things").
        std::optional<int> count;
        for (std::size_t j = noun; j-- > 0 && noun - j <= 3 && !count;)
            count = countValue(words[j]);
        if (!count || *count < 2)
            continue;
        // "a", then "b", "c" ... in turn, each with words between.
        std::vector<std::size_t> items { noun + 1 };
        for (std::size_t j = noun + 3; j < n && items.size() < static_cast<std::size_t>(*count); ++j)
            if (words[j].size() == 1 && words[j][0] == letters[items.size()] && j > items.back() + 1)
                items.push_back(j);
        if (items.size() != static_cast<std::size_t>(*count) || items.back() + 1 >= n)
            continue;
        if (std::any_of(items.begin(), items.end(), [&](std::size_t i) { return isProtectedAt(protectedWords, i); }))
            continue;
        for (const std::size_t item : items) {
            setOffMarker(item, item, words, cues);
            cues.capitals[item] = true;
        }
        cues.marks[noun] = WordMark::fullStop;
        break;
    }
    return cues;
}

} // namespace sayloft::WrittenForm
