#pragma once
// A clock that only moves when a test advances it; due timers run in time order.
#include "platform/base/Clock.h"

#include <map>
#include <memory>
#include <utility>

namespace sayloft::testing {

class FakeClock final : public Clock {
public:
    explicit FakeClock(double start = 1000.0);
    ~FakeClock() override;

    double uptime() const override { return now_; }
    double continuous() const override { return now_; }
    double now() const override { return wallOffset_ + now_; }
    std::shared_ptr<TimerHandle> schedule(double seconds, std::function<void()> fn) override;

    // Moves time forward, running every timer that falls due (timers scheduled by a timer
    // that fall inside the step run too). Processes posted Qt events between timers.
    void advance(double seconds);
    // Sets the wall clock (seconds since 1970) without moving the monotonic clocks.
    void setWallTime(double secondsSince1970) { wallOffset_ = secondsSince1970 - now_; }
    std::size_t pendingTimers() const;

private:
    struct Entry;
    double now_;
    double wallOffset_ = 1.7e9;
    uint64_t nextOrder_ = 0;
    std::multimap<std::pair<double, uint64_t>, std::shared_ptr<Entry>> timers_;
    ScopedClockOverride install_;
};

// Runs queued Qt events until none are left (bounded).
void processEvents();

// Processes Qt events until `done` holds or `realSeconds` of real time passed (for work that
// runs on real worker threads). True when `done` held.
bool processEventsUntil(const std::function<bool()>& done, double realSeconds = 5.0);

} // namespace sayloft::testing
