/*
 * Keeps timers ordered by due time, then by scheduling order, and runs them inside advance() on
 * the caller's thread. Qt events are handled before the first timer and after each one, so resumed
 * work can schedule more timers before the next is picked.
 */
#include "support/FakeClock.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QThread>
#include <cmath>

namespace sayloft::testing {

struct FakeClock::Entry final : TimerHandle {
    std::function<void()> fn;
    bool active = true;
    void cancel() override
    {
        active = false;
        fn = nullptr;
    }
    bool isActive() const override { return active; }
};

FakeClock::FakeClock(double start) : now_(start), install_(*this) {}

FakeClock::~FakeClock() = default;

std::shared_ptr<TimerHandle> FakeClock::schedule(double seconds, std::function<void()> fn)
{
    auto entry = std::make_shared<Entry>();
    entry->fn = std::move(fn);
    // Zero, negative, infinite and NaN delays all become 0: the timer is due at once but waits for
    // the next advance(), even advance(0).
    const double delay = std::isfinite(seconds) && seconds > 0 ? seconds : 0.0;
    timers_.emplace(std::make_pair(now_ + delay, nextOrder_++), entry);
    return entry;
}

void FakeClock::advance(double seconds)
{
    const double target = now_ + seconds;
    processEvents();
    // From 1000, advance(3) runs a timer that reschedules itself every second at 1001, 1002 and
    // 1003.
    while (!timers_.empty() && timers_.begin()->first.first <= target) {
        auto node = timers_.extract(timers_.begin());
        now_ = std::max(now_, node.key().first);
        auto entry = node.mapped();
        if (entry->active) {
            entry->active = false;
            // Moved out so that a callback cancelling its own handle does not destroy the function
            // being run.
            auto fn = std::move(entry->fn);
            if (fn)
                fn();
        }
        processEvents();
    }
    now_ = target;
    processEvents();
}

std::size_t FakeClock::pendingTimers() const
{
    std::size_t count = 0;
    // Cancelled timers stay in the map until their time comes, so its size would count too many.
    for (const auto& [key, entry] : timers_)
        count += entry->active ? 1 : 0;
    return count;
}

void processEvents()
{
    // Events can post more events (a resumed coroutine queues its next hop): go a few rounds.
    for (int i = 0; i < 20; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
}

bool processEventsUntil(const std::function<bool()>& done, double realSeconds)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > static_cast<qint64>(realSeconds * 1000))
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
    return true;
}

} // namespace sayloft::testing
