#pragma once
// Clock times the recogniser wrote as words ("five thirty", "seven oh five") or bare digits
// ("530", "5.30"), written as "5:30" where the words around them show that a time is meant.
#include "text/BreakTokens.h"

#include <cstddef>
#include <optional>
#include <string_view>

namespace sayloft {

struct SpokenTimeMatch {
    enum class Kind { spokenWords, compactDigits };

    int hour = 0;             // 1 to 12
    int minute = 0;           // 0 to 59
    std::size_t length = 0;   // tokens covered, 1 to 3
    Kind kind = Kind::spokenWords;

    bool operator==(const SpokenTimeMatch&) const = default;
};

struct ClockTime {
    int hour = 0;
    int minute = 0;

    bool operator==(const ClockTime&) const = default;
};

// "530", "1045", "0930", "5.30" (hours 1-12, minutes 0-59); a colon form is not compact.
std::optional<ClockTime> parseCompactTime(std::u16string_view token);
// The time that starts at `at`, by its shape alone.
std::optional<SpokenTimeMatch> matchSpokenTime(const Tokens& tokens, std::size_t at);

// Rewrites each time whose context shows a time (a time preposition, "am"/"pm" after it, or
// for bare digits an appointment on a named day); everything else is copied unchanged.
Tokens formatSpokenTimes(const Tokens& tokens);

} // namespace sayloft
