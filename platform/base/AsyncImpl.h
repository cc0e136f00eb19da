#pragma once
// Template parts of platform/Async.h.
#include <exception>

namespace sayloft {
namespace async_detail {

// The calling thread's inbox, used to hop back onto that thread's event loop.
InboxAddress threadContext();

// Resumes a coroutine handle on `context`'s thread, from any thread. Where that thread's inbox
// is gone (the application quit), the coroutine stays suspended, its frame kept until exit.
void resumeOn(const InboxAddress& context, std::coroutine_handle<> handle);

// Suspends until `ready()` becomes true; `wake()` resumes the waiter if it is suspended.
struct Latch {
    std::coroutine_handle<> waiter;
    bool open = false;
    void release()
    {
        open = true;
        if (auto h = std::exchange(waiter, {}))
            h.resume();
    }
    auto wait()
    {
        struct Awaiter {
            Latch& latch;
            bool await_ready() const noexcept { return latch.open; }
            void await_suspend(std::coroutine_handle<> h) noexcept { latch.waiter = h; }
            void await_resume() const noexcept {}
        };
        return Awaiter { *this };
    }
};

} // namespace async_detail

template <typename T>
QCoro::Task<std::optional<T>> raceWithTimeout(double seconds, std::function<QCoro::Task<T>(CancelToken)> work)
{
    struct Race {
        std::optional<T> result;
        bool decided = false;
        int running = 2;
        CancelToken workToken;
        CancelToken sleepToken;
        async_detail::Latch bothDone;
        void finishedOne()
        {
            if (--running == 0)
                bothDone.release();
        }
    };
    auto race = std::make_shared<Race>();

    auto runWork = [](std::shared_ptr<Race> r, std::function<QCoro::Task<T>(CancelToken)> fn) -> QCoro::Task<void> {
        T value = co_await fn(r->workToken);
        if (!r->decided) {
            r->decided = true;
            r->result = std::move(value);
            r->sleepToken.cancel();
        }
        r->finishedOne();
    };
    auto runSleep = [](std::shared_ptr<Race> r, double limit) -> QCoro::Task<void> {
        co_await sleepFor(limit, r->sleepToken);
        if (!r->decided) {
            r->decided = true;
            r->workToken.cancel();
        }
        r->finishedOne();
    };
    // Both start eagerly; their tasks run on by themselves once the handles are dropped.
    runWork(race, std::move(work));
    runSleep(race, seconds);
    co_await race->bothDone.wait();
    co_return std::move(race->result);
}

namespace async_detail {

template <typename T>
struct QueuedJob {
    std::function<T()> job;
    InboxAddress awaiting; // the awaiting thread's inbox
    std::optional<T> value;
    std::exception_ptr error;
};

// The coroutine half of SerialQueue::run. It takes only pointers, and its awaiter is a named
// local: GCC 12 mishandles non-trivial coroutine parameters and temporaries inside co_await.
template <typename T>
QCoro::Task<T> runQueued(SerialQueue* queue, std::shared_ptr<QueuedJob<T>> state)
{
    struct Awaiter {
        SerialQueue* queue;
        QueuedJob<T>* state;
        std::shared_ptr<QueuedJob<T>> keep;
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> h)
        {
            queue->post([keep = keep, h] {
                try {
                    keep->value.emplace(keep->job());
                } catch (...) {
                    keep->error = std::current_exception();
                }
                keep->job = nullptr; // release what the job holds on the worker
                resumeOn(keep->awaiting, h);
            });
        }
        void await_resume() const noexcept {}
    };
    Awaiter awaiter { queue, state.get(), state };
    co_await awaiter;
    if (state->error)
        std::rethrow_exception(state->error);
    co_return std::move(*state->value);
}

} // namespace async_detail

template <typename T>
QCoro::Task<T> SerialQueue::run(std::function<T()> job)
{
    auto state = std::make_shared<async_detail::QueuedJob<T>>();
    state->job = std::move(job);
    state->awaiting = async_detail::threadContext();
    return async_detail::runQueued<T>(this, std::move(state));
}

} // namespace sayloft
