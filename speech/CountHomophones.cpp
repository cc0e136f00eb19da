#include "speech/CountHomophones.h"

#include "speech/CountMarkers.h"

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

namespace sayloft::WrittenForm {
namespace {

struct Homophone {
    std::string_view heard;
    int value;
    std::string_view written;
};

constexpr std::array<Homophone, 5> homophones { {
    { "to", 2, "two" }, { "too", 2, "two" }, { "for", 4, "four" }, { "won", 1, "one" }, { "ate", 8, "eight" },
} };

std::optional<Homophone> homophoneOf(std::string_view word)
{
    for (const auto& h : homophones)
        if (h.heard == word)
            return h;
    return std::nullopt;
}

// The value of the true count marker ("number" + a count word) at `at`, if there is one.
std::optional<int> markerValue(const std::vector<std::string_view>& words, std::size_t at)
{
    if (at + 1 >= words.size() || !canStartCountMarker(words, at))
        return std::nullopt;
    return countValue(words[at + 1]);
}

} // namespace

std::vector<WordSegment> mendCountHomophones(std::vector<WordSegment> segments, const std::vector<bool>& protectedWords)
{
    const std::size_t n = segments.size();
    std::vector<std::string_view> words;
    words.reserve(n);
    for (const auto& segment : segments)
        words.emplace_back(segment.word);

    // A mended marker can put its neighbour in step ("number won ... number to ... number three");
    // a few passes settle any dictation, each linear in its length.
    constexpr int passes = 3;
    std::vector<bool> mended(n, false);
    std::vector<std::optional<int>> before(n);
    std::vector<std::optional<int>> after(n);
    for (int pass = 0; pass < passes; ++pass) {
        // The nearest true marker's value before and after each word.
        std::optional<int> last;
        for (std::size_t i = 0; i < n; ++i) {
            before[i] = last;
            if (const auto value = markerValue(words, i))
                last = value;
        }
        last.reset();
        for (std::size_t i = n; i-- > 0;) {
            after[i] = last;
            if (const auto value = markerValue(words, i))
                last = value;
        }
        bool changed = false;
        for (std::size_t i = 0; i + 1 < n; ++i) {
            if (mended[i + 1] || !canStartCountMarker(words, i))
                continue;
            const auto homophone = homophoneOf(words[i + 1]);
            if (!homophone || (i + 1 < protectedWords.size() && protectedWords[i + 1]))
                continue;
            const auto& previous = before[i];
            const auto& next = after[i + 1];
            if ((previous && *previous == homophone->value - 1) || (next && *next == homophone->value + 1)) {
                words[i + 1] = homophone->written;
                mended[i + 1] = true;
                changed = true;
            }
        }
        if (!changed)
            break;
    }
    for (std::size_t i = 0; i < n; ++i)
        if (mended[i])
            segments[i].word = std::string(words[i]);
    return segments;
}

} // namespace sayloft::WrittenForm
