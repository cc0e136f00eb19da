#pragma once
// The timing decisions of the main-thread responsiveness monitor, as a plain value: every
// time is an uptime reading in seconds, every reported duration whole milliseconds. Pure;
// used by one thread at a time.
#include <cstdint>
#include <optional>

namespace sayloft {

struct SupportMainResponseProbe {
    static constexpr double delayThreshold = 5.0; // an unanswered ping this old is reported
    static constexpr double gapThreshold = 8.0;   // a longer pause between ticks is the monitor's own

    struct TickResult {
        bool sendPing = false;
        std::optional<int64_t> delayMilliseconds;
        std::optional<int64_t> gapMilliseconds;
        bool operator==(const TickResult&) const = default;
    };

    std::optional<double> pendingSince; // when the outstanding ping was sent
    std::optional<double> lastTick;     // when the previous tick was evaluated
    bool reported = false;              // the outstanding ping's delay was recorded

    TickResult tick(double now);
    // The waiting time to record as recovered, only when the ping's delay was reported.
    std::optional<int64_t> pong(double now);

    // Seconds to whole milliseconds, capped at the largest 32-bit value, truncated.
    static int64_t milliseconds(double seconds);
};

} // namespace sayloft
