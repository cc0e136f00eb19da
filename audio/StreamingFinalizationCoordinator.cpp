#include "audio/StreamingFinalizationCoordinator.h"

#include "platform/base/Clock.h"

#include <algorithm>

namespace sayloft {

using Gate = StreamingFinalizationCoordinator::OneShotGate;

// ---- OneShotGate ----

void Gate::resolve(RaceOutcome outcome, const StreamingTaskHandle* toCancel)
{
    std::optional<Continuation> waiter;
    {
        std::lock_guard guard(lock_);
        outcome_ = std::move(outcome);
        waiter = std::exchange(continuation_, std::nullopt);
    }
    if (toCancel && *toCancel)
        (*toCancel)->cancel();
    // Always through the waiter's event loop: the finalize call resumes after whatever the
    // resolving side does next, and never inside the gate's caller.
    if (waiter)
        async_detail::resumeOn(waiter->context, waiter->handle);
}

bool Gate::complete(std::string text)
{
    {
        std::lock_guard guard(lock_);
        if (outcome_)
            return false;
    }
    resolve(RaceOutcome { true, std::move(text) }, nullptr);
    return true;
}

bool Gate::timeOut(const StreamingTaskHandle& task)
{
    {
        std::lock_guard guard(lock_);
        if (outcome_)
            return false;
    }
    resolve(RaceOutcome { false, {} }, &task);
    return true;
}

QCoro::Task<Gate::RaceOutcome> Gate::wait()
{
    struct Awaiter {
        Gate& gate;
        bool await_ready() const noexcept { return false; }
        bool await_suspend(std::coroutine_handle<> handle)
        {
            std::lock_guard guard(gate.lock_);
            if (gate.outcome_)
                return false;
            gate.continuation_ = Continuation { handle, async_detail::threadContext() };
            return true;
        }
        void await_resume() const noexcept {}
    };
    Awaiter awaiter { *this }; // named: GCC 12 destroys a braced temporary awaiter twice
    co_await awaiter;
    std::lock_guard guard(lock_);
    co_return *outcome_;
}

// ---- the coordinator ----

namespace {

// Waits for the task's text and offers it to the gate; a text that comes after the timer
// decided is reported to the coordinator, if it still exists.
template <typename Life>
QCoro::Task<void> watch(std::shared_ptr<Life> life, std::shared_ptr<Gate> gate, StreamingTaskHandle task, QUuid id)
{
    std::string text = co_await task->text();
    if (!gate->complete(std::move(text)) && life->owner)
        life->owner->finalizerExited(id);
}

// Sleeps for the limit, again while the task showed signs of life meanwhile (it decoded more of
// a backlog, or is still building its decoder): on a busy machine a decode that runs behind the
// microphone ends later with the same words, which a fallback that starts afresh could only
// give later still. A limit that passed with no progress, or the ceiling, resolves the gate
// (and cancels).
QCoro::Task<void> runTimer(std::shared_ptr<Gate> gate, StreamingTaskHandle task, double seconds, double ceiling,
    CancelToken token)
{
    const double deadline = clock().continuous() + ceiling;
    for (;;) {
        const std::uint64_t seen = task->progress();
        const double left = deadline - clock().continuous();
        const bool ranOut = co_await sleepFor(std::min(seconds, std::max(left, 0.0)), token);
        if (!ranOut)
            co_return;
        if (!task->isPreparing() && task->progress() == seen)
            break;
        if (clock().continuous() >= deadline)
            break;
    }
    gate->timeOut(task);
}

} // namespace

StreamingFinalizationCoordinator::StreamingFinalizationCoordinator(std::function<void()> onRetired)
    : onRetired_(std::move(onRetired)), life_(std::make_shared<Life>(Life { this }))
{
}

StreamingFinalizationCoordinator::~StreamingFinalizationCoordinator()
{
    life_->owner = nullptr;
}

bool StreamingFinalizationCoordinator::isQuarantined()
{
    if (!quarantine_)
        return false;
    if (lifetimeAbandonedFinalizers_ > maxLifetimeAbandonments)
        return true;
    const double elapsed = clock().continuous() - quarantineStartedAt_.value_or(clock().continuous());
    if (elapsed < quarantineBackoff_)
        return true;
    // Abandon it: the task and its watcher run on; when the task ends, nothing is left to clear.
    quarantine_.reset();
    quarantineStartedAt_.reset();
    ++abandonedFinalizers_;
    ++lifetimeAbandonedFinalizers_;
    quarantineBackoff_ = std::min(quarantineBackoff_ * 2, maxBackoff);
    if (onRetired_)
        onRetired_();
    return false;
}

QCoro::Task<StreamingFinish> StreamingFinalizationCoordinator::finalize(StreamingTaskHandle task, double timeout,
    double ceiling)
{
    const QUuid id = QUuid::createUuid();
    auto gate = std::make_shared<Gate>();
    finalizing_ = PendingFinalizer { id, task, std::nullopt, false };
    auto watcher = watch(life_, gate, task, id);
    if (finalizing_ && finalizing_->id == id)
        finalizing_->watcher = std::move(watcher);
    CancelToken timerToken;
    runTimer(gate, task, timeout, ceiling, timerToken);

    const auto life = life_; // the frame's own: the coordinator may be gone when the gate opens
    const auto outcome = co_await gate->wait();
    timerToken.cancel();
    if (!life->owner)
        co_return StreamingFinish::noResultYet();

    if (!finalizing_ || finalizing_->id != id)
        co_return StreamingFinish::noResultYet(); // a newer finalisation took over
    PendingFinalizer pending = std::move(*finalizing_);
    finalizing_.reset();

    if (outcome.completed) {
        quarantineBackoff_ = minBackoff;
        abandonedFinalizers_ = 0;
        co_return StreamingFinish::withText(outcome.text);
    }
    if (pending.exitedAfterTimeout) {
        if (onRetired_)
            onRetired_();
        co_return StreamingFinish::timedOutWith(false);
    }
    quarantine_ = QuarantinedFinalizer { id, std::move(task), std::move(pending.watcher) };
    quarantineStartedAt_ = clock().continuous();
    co_return StreamingFinish::timedOutWith(true);
}

void StreamingFinalizationCoordinator::finalizerExited(const QUuid& id)
{
    if (finalizing_ && finalizing_->id == id) {
        finalizing_->exitedAfterTimeout = true; // finalize retires it when it resumes
        return;
    }
    if (quarantine_ && quarantine_->id == id) {
        quarantine_.reset();
        quarantineStartedAt_.reset();
        if (onRetired_)
            onRetired_();
    }
}

} // namespace sayloft
