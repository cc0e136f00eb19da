#pragma once
// The numbered runs of the dictation controller: which are in flight, which the watchdog has
// abandoned, and the watchdog that abandons a run stuck for too long. Late results of an
// abandoned run are recognised by its number, not by cancellation alone. Main thread only.
#include "platform/base/Async.h"

#include <QCoroTask>

#include <cstdint>
#include <functional>
#include <memory>
#include <set>

namespace sayloft {

class DictationRunTracker {
public:
    // Told of every stall before the run is marked: the run and how long it was watched.
    using StallRecorder = std::function<void(int run, int64_t milliseconds)>;

    explicit DictationRunTracker(StallRecorder recordStall);
    ~DictationRunTracker();
    DictationRunTracker(const DictationRunTracker&) = delete;
    DictationRunTracker& operator=(const DictationRunTracker&) = delete;

    // The number of the latest run (0 before the first).
    int lastRun() const { return lastRun_; }
    const std::set<int>& inflight() const { return inflight_; }
    const std::set<int>& abandoned() const { return abandoned_; }
    bool isAbandoned(int run) const { return abandoned_.contains(run); }
    // In flight, not abandoned and not cancelled: the run may still change what the user sees.
    bool isActive(int run, const CancelToken& token) const;

    // Numbers a new run and counts it in flight.
    int start();
    // The run's last step: neither in flight nor abandoned any more.
    void finish(int run);

    // After `seconds`, abandons the run unless it has finished or was abandoned: records the
    // stall, marks the run abandoned before cancelling its token, takes it out of flight and
    // then calls `abandoned`, all without suspending. Never extended: it is the run's ceiling.
    QCoro::Task<void> watch(int run, CancelToken token, double seconds, std::function<void()> abandoned);

private:
    StallRecorder recordStall_;
    int lastRun_ = 0;
    std::set<int> inflight_;
    std::set<int> abandoned_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace sayloft
