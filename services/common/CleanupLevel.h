#pragma once
// How much the transcript is cleaned up: Off, Tidy or Format.
// Plain enumeration and its stored strings; any thread.
#include <array>
#include <optional>
#include <string_view>

namespace sayloft {

// Stored as the raw string under "cleanupLevel"; new cases go at the end.
// `medium` survives only in older settings; loading turns it into `format`.
enum class CleanupLevel { none, light, format, medium };

// The levels offered to the user (`medium` is not among them).
inline constexpr std::array<CleanupLevel, 3> allCleanupLevels = { CleanupLevel::none, CleanupLevel::light,
    CleanupLevel::format };

inline constexpr std::string_view rawValue(CleanupLevel level)
{
    switch (level) {
    case CleanupLevel::none: return "none";
    case CleanupLevel::light: return "light";
    case CleanupLevel::format: return "format";
    case CleanupLevel::medium: return "medium";
    }
    return "light";
}

// One of the four raw strings exactly (letter case included); anything else gives no value.
inline constexpr std::optional<CleanupLevel> cleanupLevelFromRaw(std::string_view raw)
{
    for (CleanupLevel level : { CleanupLevel::none, CleanupLevel::light, CleanupLevel::format, CleanupLevel::medium }) {
        if (rawValue(level) == raw)
            return level;
    }
    return std::nullopt;
}

} // namespace sayloft
