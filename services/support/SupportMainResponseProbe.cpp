/*
 * Keeps at most one ping outstanding: tick() marks it sent and later reports it once if it is
 * late, and pong() clears it so that the next tick can send another.
 */
#include "services/support/SupportMainResponseProbe.h"

#include <algorithm>
#include <cmath>

namespace sayloft {

int64_t SupportMainResponseProbe::milliseconds(double seconds)
{
    const double ms = std::min(seconds * 1000.0, 2147483647.0);
    if (!(ms > 0)) // negative, zero or not a number
        return 0;
    return static_cast<int64_t>(ms);
}

SupportMainResponseProbe::TickResult SupportMainResponseProbe::tick(double now)
{
    TickResult result;
    if (lastTick && now - *lastTick > gapThreshold) {
        result.gapMilliseconds = milliseconds(now - *lastTick);
        // Time in which the monitor itself did not run is not the main thread's delay.
        if (pendingSince)
            pendingSince = now;
        // The wait starts over after a gap, so the same ping can be reported late again.
        reported = false;
    }
    lastTick = now;
    if (!pendingSince) {
        pendingSince = now;
        result.sendPing = true;
        return result;
    }
    if (reported)
        return result;
    // Ping sent at 0, ticks at 2, 4 and 6: the last reports 6000, and a pong at 7.5 then returns
    // 7500.
    if (now - *pendingSince >= delayThreshold) {
        reported = true;
        result.delayMilliseconds = milliseconds(now - *pendingSince);
    }
    return result;
}

std::optional<int64_t> SupportMainResponseProbe::pong(double now)
{
    std::optional<int64_t> result;
    if (reported && pendingSince)
        result = milliseconds(now - *pendingSince);
    pendingSince.reset();
    reported = false;
    return result;
}

} // namespace sayloft
