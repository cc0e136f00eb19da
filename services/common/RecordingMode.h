#pragma once
// How the talk key starts and stops a recording.
// Plain enumeration and its stored strings; any thread.
#include <array>
#include <optional>
#include <string_view>

namespace sayloft {

// Stored as the raw string under "recordingMode"; new cases go at the end.
enum class RecordingMode { hold, toggle };

inline constexpr std::array<RecordingMode, 2> allRecordingModes = { RecordingMode::hold, RecordingMode::toggle };

inline constexpr std::string_view rawValue(RecordingMode mode)
{
    return mode == RecordingMode::toggle ? "toggle" : "hold";
}

// Exactly "hold" or "toggle" (letter case included); anything else gives no value.
inline constexpr std::optional<RecordingMode> recordingModeFromRaw(std::string_view raw)
{
    for (RecordingMode mode : allRecordingModes) {
        if (rawValue(mode) == raw)
            return mode;
    }
    return std::nullopt;
}

} // namespace sayloft
