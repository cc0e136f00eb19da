/*
 * Hands out run numbers and tracks each through two sets. start() puts a number in flight, and a
 * stall seen by watch() moves it to the abandoned set. It stays there until the run itself calls
 * finish(), so late results can still be recognised.
 */
#include "pipeline/DictationRunTracker.h"

#include "platform/base/Log.h"

#include <cmath>
#include <string>

namespace sayloft {

DictationRunTracker::DictationRunTracker(StallRecorder recordStall) : recordStall_(std::move(recordStall)) {}

DictationRunTracker::~DictationRunTracker()
{
    *alive_ = false;
}

bool DictationRunTracker::isActive(int run, const CancelToken& token) const
{
    return inflight_.contains(run) && !abandoned_.contains(run) && !token.isCancelled();
}

int DictationRunTracker::start()
{
    const int run = ++lastRun_;
    inflight_.insert(run);
    return run;
}

void DictationRunTracker::finish(int run)
{
    inflight_.erase(run);
    abandoned_.erase(run);
}

QCoro::Task<void> DictationRunTracker::watch(int run, CancelToken token, double seconds, std::function<void()> abandoned)
{
    // Held as a local because the tracker may be destroyed during the sleep.
    std::weak_ptr<bool> alive = alive_;
    co_await sleepFor(seconds);
    if (alive.expired())
        co_return;
    if (!inflight_.contains(run) || abandoned_.contains(run))
        co_return;
    // Stalled. No suspension from here on, so nobody sees a half-done reset.
    applog::error("pipeline watchdog fired after " + std::to_string(static_cast<int64_t>(seconds))
        + "s \u2014 force-reset (run " + std::to_string(run) + ")");
    if (recordStall_)
        recordStall_(run, static_cast<int64_t>(std::llround(seconds * 1000)));
    abandoned_.insert(run); // marked before the cancellation is signalled
    token.cancel();
    inflight_.erase(run);
    // Called last, so the callback finds the run already out of flight.
    if (abandoned)
        abandoned();
}

} // namespace sayloft
