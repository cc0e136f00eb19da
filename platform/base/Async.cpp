/*
 * Lets coroutines wait for time, cancellation or another thread's work without blocking their own
 * event loop. A token may run its callbacks on whichever thread cancels it, so a sleep posts back
 * to the thread it began on, where its timer also fires, and its latch is touched from that thread
 * alone. A queue and its worker share one Impl: a post pushes the job under the mutex and then
 * signals, while the worker pops under that mutex but runs jobs and idle work unlocked. The stop
 * flag ends the worker's loop only once the job list is empty.
 */
#include "platform/base/Async.h"

#include "platform/base/LeftBehind.h"
#include "platform/base/Log.h"
#include "platform/base/ThreadInbox.h"
#include "platform/base/WakeDescriptor.h"

#include <poll.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <limits>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <utility>

namespace sayloft {

// ---- CancelToken ----

struct CancelToken::State {
    std::mutex mutex;
    bool cancelled = false;
    int nextId = 0;
    std::map<int, std::function<void()>> callbacks;
};

CancelToken::CancelToken() : state_(std::make_shared<State>()) {}

void CancelToken::cancel() const
{
    std::map<int, std::function<void()>> callbacks;
    {
        std::lock_guard lock(state_->mutex);
        if (state_->cancelled)
            return;
        state_->cancelled = true;
        // Taking the callbacks out under the lock lets them run unlocked, so one may call back
        // into this token without deadlocking. It also means that removeCallback can return while
        // a callback already taken here has yet to run.
        callbacks.swap(state_->callbacks);
    }
    for (auto& [id, fn] : callbacks)
        fn();
}

bool CancelToken::isCancelled() const
{
    std::lock_guard lock(state_->mutex);
    return state_->cancelled;
}

int CancelToken::onCancel(std::function<void()> fn) const
{
    {
        std::lock_guard lock(state_->mutex);
        // Tested under the lock cancel() takes, so a callback is either stored before the swap or
        // run below, not lost between the two. Stored ids start at 1, which leaves 0 to mean that
        // nothing was registered.
        if (!state_->cancelled) {
            const int id = ++state_->nextId;
            state_->callbacks.emplace(id, std::move(fn));
            return id;
        }
    }
    fn();
    return 0;
}

void CancelToken::removeCallback(int id) const
{
    std::lock_guard lock(state_->mutex);
    state_->callbacks.erase(id);
}

// ---- sleepFor ----

QCoro::Task<bool> sleepFor(double seconds, CancelToken token)
{
    if (token.isCancelled())
        co_return false;
    struct SleepState {
        async_detail::Latch latch;
        bool timedOut = false;
        std::shared_ptr<TimerHandle> timer;
    };
    auto state = std::make_shared<SleepState>();
    state->timer = clock().schedule(seconds, [state] {
        // Set before release(), which resumes the coroutine inside the call and so reads the
        // result straight away.
        state->timedOut = true;
        state->latch.release();
    });
    // Cancellation may come from another thread: hop to this one before resuming.
    InboxAddress inbox = async_detail::threadContext();
    // Weak, so that a callback left in a long-lived token does not keep a finished sleep alive;
    // the posted call may find the state gone or the latch already open, and then does nothing.
    std::weak_ptr<SleepState> weak = state;
    const int id = token.onCancel([weak, inbox] {
        inbox.post([weak] {
            if (auto s = weak.lock(); s && !s->latch.open) {
                s->timer->cancel();
                s->latch.release();
            }
        });
    });
    co_await state->latch.wait();
    // If the token was cancelled after the check at the top, the id is 0 and this erases nothing.
    token.removeCallback(id);
    co_return state->timedOut;
}

// ---- thread hops ----

namespace async_detail {

InboxAddress threadContext()
{
    return ThreadInbox::current()->address();
}

void resumeOn(const InboxAddress& context, std::coroutine_handle<> handle)
{
    context.post([handle] { handle.resume(); });
}

} // namespace async_detail

// ---- SerialQueue ----

namespace {
std::atomic<int> workersLeft { 0 }; // detached by a stop, not yet ended
}

struct SerialQueue::Impl {
    mutable std::mutex mutex;
    std::condition_variable wake;
    std::condition_variable idle;
    std::deque<std::function<void()>> jobs;
    bool busy = false;
    bool stopping = false;
    bool closed = false; // stopped for the quit: posts are dropped
    bool ended = false;  // the worker's loop returned
    bool detached = false;
    std::condition_variable endedChanged;
    std::optional<SerialQueueIdle> idleWork;
    std::optional<WakeDescriptor> wakeDescriptor; // with idle work: polled beside the work's descriptors
    std::thread worker;

    // After poll fails, or reports a descriptor it cannot watch, the worker waits this long
    // before the work runs again, so that it never spins; a job still wakes it at once.
    static constexpr std::chrono::milliseconds pollRetry { 50 };

    // Waits for a job, a descriptor or the timeout, and runs the idle work unless a job came;
    // returns once a job waits or the queue stops.
    void idleUntilJob(std::unique_lock<std::mutex>& lock)
    {
        const auto yielding = [this] { return !jobs.empty() || stopping; };
        const WakeDescriptor& waker = *wakeDescriptor;
        while (!yielding()) {
            lock.unlock();
            std::vector<pollfd> fds;
            if (waker.valid())
                fds.push_back({ waker.fd(), POLLIN, 0 });
            for (const int fd : idleWork->descriptors())
                if (fd >= 0)
                    fds.push_back({ fd, POLLIN, 0 });
            const auto timeout = idleWork->timeout();
            // A missing timeout becomes -1, which poll takes as no limit; -5 ms becomes 0, and
            // 3,000,000,000 ms is cut to 2,147,483,647 rather than wrapping.
            int timeoutMs
                = timeout ? static_cast<int>(std::clamp<int64_t>(timeout->count(), 0, std::numeric_limits<int>::max())) : -1;
            // With no descriptor to signal, a post cannot interrupt poll, so even an unlimited
            // wait is cut into slices after which the job list is looked at again.
            if (!waker.valid())
                timeoutMs = timeoutMs < 0 ? WakeDescriptor::unwakeablePollMs : std::min(timeoutMs, WakeDescriptor::unwakeablePollMs);
            const int ready = ::poll(fds.data(), fds.size(), timeoutMs);
            // Evaluated before clear(), whose own system calls could change errno. An interrupted
            // poll counts as an ordinary wake-up, and the idle work runs.
            const bool failed = (ready < 0 && errno != EINTR)
                || std::any_of(fds.begin(), fds.end(), [](const pollfd& fd) { return (fd.revents & POLLNVAL) != 0; });
            // Cleared before the job list is checked: a post pushes first and signals second, so a
            // signal consumed here has its job visible below, and a later one ends the next poll.
            // Clearing after the check could swallow the signal of a job not yet seen.
            waker.clear();
            lock.lock();
            if (failed)
                wake.wait_for(lock, pollRetry, yielding);
            if (yielding())
                break;
            lock.unlock();
            idleWork->work();
            lock.lock();
        }
    }

    void run()
    {
        loop();
        {
            std::lock_guard lock(mutex);
            ended = true;
            // stopWithin tests ended and sets detached under this same mutex, so a worker is
            // subtracted only if it was added before.
            if (detached)
                workersLeft.fetch_sub(1);
        }
        endedChanged.notify_all();
    }

    void loop()
    {
        for (;;) {
            std::function<void()> job;
            {
                std::unique_lock lock(mutex);
                if (idleWork)
                    idleUntilJob(lock);
                else
                    wake.wait(lock, [this] { return stopping || !jobs.empty(); });
                // Reached with no jobs only when stopping; jobs still waiting at a stop are run
                // first.
                if (jobs.empty())
                    return;
                job = std::move(jobs.front());
                jobs.pop_front();
                // Set under the lock that popped the job, so drain() cannot see an empty list
                // while the job is about to start.
                busy = true;
            }
            // Runs unlocked, so the job may post to its own queue. An exception leaving it would
            // end the process, since it would escape the thread's function.
            job();
            {
                std::lock_guard lock(mutex);
                busy = false;
            }
            idle.notify_all();
        }
    }

    void notify()
    {
        wake.notify_one();
        if (wakeDescriptor)
            wakeDescriptor->signal();
    }
};

SerialQueue::SerialQueue(std::string label, std::optional<SerialQueueIdle> idle)
    : label_(std::move(label)), impl_(std::make_shared<Impl>())
{
    if (idle) {
        impl_->idleWork = std::move(idle);
        impl_->wakeDescriptor.emplace(
            label_, "a job waits up to " + std::to_string(WakeDescriptor::unwakeablePollMs) + " ms to start");
    }
    // The worker holds its state too: one a stop left running still has it after the queue goes.
    impl_->worker = std::thread([impl = impl_] { impl->run(); });
}

SerialQueue::~SerialQueue()
{
    if (!impl_->worker.joinable())
        return;
    {
        std::lock_guard lock(impl_->mutex);
        // Unlike stopWithin, this leaves closed unset, so a job that posts another while the queue
        // is being destroyed still gets it run before the join.
        impl_->stopping = true;
    }
    impl_->notify();
    impl_->worker.join();
}

void SerialQueue::post(std::function<void()> job)
{
    {
        std::unique_lock lock(impl_->mutex);
        if (impl_->closed) {
            lock.unlock();
            leftBehind::keep(std::move(job));
            return;
        }
        impl_->jobs.push_back(std::move(job));
    }
    impl_->notify();
}

bool SerialQueue::stopWithin(double seconds)
{
    if (!impl_->worker.joinable())
        return true;
    std::unique_lock lock(impl_->mutex);
    impl_->closed = true;
    impl_->stopping = true;
    lock.unlock();
    impl_->notify();
    lock.lock();
    // The predicate covers a worker that ended while the lock was released for notify().
    if (impl_->endedChanged.wait_for(lock, std::chrono::duration<double>(seconds), [this] { return impl_->ended; })) {
        lock.unlock();
        impl_->worker.join();
        return true;
    }
    impl_->detached = true;
    workersLeft.fetch_add(1);
    lock.unlock();
    impl_->worker.detach();
    applog::error(label_ + ": still busy " + std::to_string(seconds) + " s into the quit; left running");
    return false;
}

int SerialQueue::workersLeftRunning()
{
    return workersLeft.load();
}

bool SerialQueue::drain(double seconds)
{
    std::unique_lock lock(impl_->mutex);
    // Idle work does not count as busy. Called from a job on this queue, the wait can only time
    // out, because that job itself keeps busy set.
    return impl_->idle.wait_for(lock, std::chrono::duration<double>(seconds),
        [this] { return impl_->jobs.empty() && !impl_->busy; });
}

bool SerialQueue::idleShouldYield() const
{
    std::lock_guard lock(impl_->mutex);
    return !impl_->jobs.empty() || impl_->stopping;
}

} // namespace sayloft
