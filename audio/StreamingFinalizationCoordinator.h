#pragma once
// Waits for a live recognition's text when a dictation ends, as long as the recognition shows
// progress (and never beyond a ceiling) and at most a limited time without any, and keeps a
// recognition that did not end in time in quarantine: while it still runs, the engine starts no new live session. A quarantine is abandoned after a back-off that doubles with every
// abandonment (60 s up to 1800 s, back to 60 s after a finalisation that ends in time); after
// more than seven abandonments in the coordinator's life a quarantine lasts until its task ends.
//
// Lives on the thread that created it (the engine's, the main thread); its calls run there one
// at a time, and `finalize` lets the others in while it waits.
#include <QCoroTask>
#include <QUuid>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "audio/StreamingFinish.h"
#include "audio/StreamingTask.h"

namespace sayloft {

class StreamingFinalizationCoordinator {
public:
    static constexpr double minBackoff = 60.0;
    static constexpr double maxBackoff = 1800.0;
    // More lifetime abandonments than this and a quarantine is never abandoned again.
    static constexpr int64_t maxLifetimeAbandonments = 7;

    // `onRetired` is called once per retired finaliser; it may be called from any thread.
    explicit StreamingFinalizationCoordinator(std::function<void()> onRetired);
    ~StreamingFinalizationCoordinator();
    StreamingFinalizationCoordinator(const StreamingFinalizationCoordinator&) = delete;
    StreamingFinalizationCoordinator& operator=(const StreamingFinalizationCoordinator&) = delete;

    // True while a timed-out task is still quarantined. Abandons an expired quarantine.
    bool isQuarantined();

    // Waits for the task's text until `timeout` seconds of continuous time pass in which the task
    // neither progressed nor was preparing (StreamingTask.h), and at most `ceiling` seconds in
    // all, however busy the task looks: a decode queued behind one that hangs "prepares" for
    // ever. `text`, `timedOut` (the task is cancelled, and quarantined while it still runs) or
    // `noResult` when a newer finalisation took over meanwhile.
    QCoro::Task<StreamingFinish> finalize(StreamingTaskHandle task, double timeout, double ceiling);

    // A watcher's report that its task ended after the timer had decided the race.
    void finalizerExited(const QUuid& id);

    // State, for the engine's tests and diagnostics.
    double quarantineBackoff() const { return quarantineBackoff_; }
    int64_t abandonedFinalizers() const { return abandonedFinalizers_; }
    int64_t lifetimeAbandonedFinalizers() const { return lifetimeAbandonedFinalizers_; }
    bool hasQuarantine() const { return quarantine_.has_value(); }

    class OneShotGate;

private:
    struct PendingFinalizer {
        QUuid id;
        StreamingTaskHandle task;
        std::optional<QCoro::Task<void>> watcher;
        bool exitedAfterTimeout = false;
    };
    struct QuarantinedFinalizer {
        QUuid id;
        StreamingTaskHandle task;
        std::optional<QCoro::Task<void>> watcher;
    };
    // Lets the watcher tasks reach the coordinator only while it exists.
    struct Life {
        StreamingFinalizationCoordinator* owner;
    };

    std::optional<PendingFinalizer> finalizing_;
    std::optional<QuarantinedFinalizer> quarantine_;
    std::function<void()> onRetired_;
    std::optional<double> quarantineStartedAt_;
    double quarantineBackoff_ = minBackoff;
    int64_t abandonedFinalizers_ = 0;
    int64_t lifetimeAbandonedFinalizers_ = 0;
    std::shared_ptr<Life> life_;
};

// The first-wins meeting point of one finalisation: the waiting call, its watcher and its timer.
class StreamingFinalizationCoordinator::OneShotGate {
public:
    struct RaceOutcome {
        bool completed = false; // false: timed out
        std::string text;       // with completed
    };

    // The task's text arrived. False (and nothing done) when the gate was already resolved.
    bool complete(std::string text);
    // The time ran out: cancels `task` only when this call resolves the gate.
    bool timeOut(const StreamingTaskHandle& task);
    // The outcome, once the gate is resolved. One waiter per gate.
    QCoro::Task<RaceOutcome> wait();

private:
    struct Continuation {
        std::coroutine_handle<> handle;
        InboxAddress context;
    };
    void resolve(RaceOutcome outcome, const StreamingTaskHandle* toCancel);

    std::mutex lock_;
    std::optional<RaceOutcome> outcome_;
    std::optional<Continuation> continuation_;
};

} // namespace sayloft
