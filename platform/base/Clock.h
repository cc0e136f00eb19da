#pragma once
// Time sources and one-shot timers, replaceable by a fake in tests.
#include <functional>
#include <memory>

namespace sayloft {

// A scheduled call that can be cancelled before it runs.
class TimerHandle {
public:
    virtual ~TimerHandle() = default;
    virtual void cancel() = 0;
    virtual bool isActive() const = 0;
};

class Clock {
public:
    virtual ~Clock() = default;
    // Seconds on a monotonic clock that stops while the machine sleeps (CLOCK_MONOTONIC).
    virtual double uptime() const = 0;
    // Seconds on a monotonic clock that keeps counting through suspend (CLOCK_BOOTTIME).
    virtual double continuous() const = 0;
    // Seconds since 1970-01-01 UTC.
    virtual double now() const = 0;
    // Runs `fn` once on the calling thread's Qt event loop after `seconds` of continuous time.
    // Dropping the handle does not cancel the call.
    virtual std::shared_ptr<TimerHandle> schedule(double seconds, std::function<void()> fn) = 0;
};

// The clock every component reads; the system clock unless a test installed another.
Clock& clock();
Clock& systemClock();

// Installs a clock for the lifetime of this object (tests only).
class ScopedClockOverride {
public:
    explicit ScopedClockOverride(Clock& replacement);
    ~ScopedClockOverride();
    ScopedClockOverride(const ScopedClockOverride&) = delete;
    ScopedClockOverride& operator=(const ScopedClockOverride&) = delete;

private:
    Clock* previous_;
};

} // namespace sayloft
