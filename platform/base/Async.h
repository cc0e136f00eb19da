#pragma once
// The concurrency kit: coroutines on the Qt event loop (QCoro tasks), cancellation,
// time limits measured on the continuous clock, and serial worker queues.
#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QThread>

#include <chrono>
#include <coroutine>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/Clock.h"
#include "platform/base/InboxAddress.h"

namespace sayloft {

// Shared cancellation flag. Copies observe the same state; a default-constructed token is live.
class CancelToken {
public:
    CancelToken();
    void cancel() const;
    bool isCancelled() const;
    // Calls `fn` on cancellation (at once when already cancelled). Returns an id for removal.
    int onCancel(std::function<void()> fn) const;
    void removeCallback(int id) const;

private:
    struct State;
    std::shared_ptr<State> state_;
};

// Suspends for `seconds` of continuous time. Returns true when the time ran out,
// false when `token` was cancelled first.
QCoro::Task<bool> sleepFor(double seconds, CancelToken token = {});

// Runs `work` and a sleep of `seconds` side by side; the first to finish decides.
// The loser is cancelled (through the token handed to `work`, or its sleep) and awaited.
// Returns the work's result, or nothing when the time limit won.
template <typename T>
QCoro::Task<std::optional<T>> raceWithTimeout(double seconds, std::function<QCoro::Task<T>(CancelToken)> work);

// What a queue's worker does between jobs: it waits until a job comes, one of `descriptors`
// becomes readable or `timeout` passes, then runs `work`. Each is asked afresh before every wait,
// on the worker. `work` should return as soon as SerialQueue::idleShouldYield says so.
struct SerialQueueIdle {
    std::function<std::vector<int>()> descriptors;
    std::function<std::optional<std::chrono::milliseconds>()> timeout; // nothing: no timeout
    std::function<void()> work;
};

// One worker thread running posted jobs one at a time, in order; with idle work, that work
// runs on the same thread whenever no job waits.
class SerialQueue {
public:
    explicit SerialQueue(std::string label, std::optional<SerialQueueIdle> idle = std::nullopt);
    // Finishes the jobs already posted, then joins; after a stop that ran out of time, leaves the
    // worker to end by itself (what it uses stays alive until then).
    ~SerialQueue();
    SerialQueue(const SerialQueue&) = delete;
    SerialQueue& operator=(const SerialQueue&) = delete;

    const std::string& label() const { return label_; }
    void post(std::function<void()> job);
    // Runs `job` on the worker and resumes the awaiting coroutine on the caller's thread.
    template <typename T>
    QCoro::Task<T> run(std::function<T()> job);
    // Blocks until every job posted so far has run, or `seconds` passed. True when drained.
    bool drain(double seconds);
    // A job has been posted and has not started yet, or the queue is being destroyed: idle work
    // should return at once. Any thread.
    bool idleShouldYield() const;
    // For the quit: takes no more jobs (later ones are left behind unrun, their awaiters never
    // resumed),
    // lets the jobs already posted run, and waits at most `seconds` for the worker to end. True
    // when it ended and was joined; otherwise the worker is left running and counted in
    // workersLeftRunning. Main thread; once.
    bool stopWithin(double seconds);
    // Workers, of every queue, that a stop left running: while any is, the process must end
    // without running the destructors of what they may use (static objects included).
    static int workersLeftRunning();

private:
    struct Impl;
    std::string label_;
    std::shared_ptr<Impl> impl_;
};

} // namespace sayloft

#include "platform/base/AsyncImpl.h"
