#include "platform/base/Async.h"

#include <QCoreApplication>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <thread>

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
        state->timedOut = true;
        state->latch.release();
    });
    // Cancellation may come from another thread: hop to this one before resuming.
    QObject* context = async_detail::threadContext();
    std::weak_ptr<SleepState> weak = state;
    const int id = token.onCancel([weak, context] {
        QMetaObject::invokeMethod(context, [weak] {
            if (auto s = weak.lock(); s && !s->latch.open) {
                s->timer->cancel();
                s->latch.release();
            }
        }, Qt::QueuedConnection);
    });
    co_await state->latch.wait();
    token.removeCallback(id);
    co_return state->timedOut;
}

// ---- thread hops ----

namespace async_detail {

QObject* threadContext()
{
    if (QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread())
        return QCoreApplication::instance();
    // Lives as long as its thread; a handful of threads ever ask.
    thread_local QObject* context = new QObject;
    return context;
}

void resumeOn(QObject* context, std::coroutine_handle<> handle)
{
    QMetaObject::invokeMethod(context, [handle] { handle.resume(); }, Qt::QueuedConnection);
}

} // namespace async_detail

// ---- SerialQueue ----

struct SerialQueue::Impl {
    std::mutex mutex;
    std::condition_variable wake;
    std::condition_variable idle;
    std::deque<std::function<void()>> jobs;
    bool busy = false;
    bool stopping = false;
    std::thread worker;

    void loop()
    {
        for (;;) {
            std::function<void()> job;
            {
                std::unique_lock lock(mutex);
                wake.wait(lock, [this] { return stopping || !jobs.empty(); });
                if (jobs.empty())
                    return;
                job = std::move(jobs.front());
                jobs.pop_front();
                busy = true;
            }
            job();
            {
                std::lock_guard lock(mutex);
                busy = false;
            }
            idle.notify_all();
        }
    }
};

SerialQueue::SerialQueue(std::string label) : label_(std::move(label)), impl_(std::make_unique<Impl>())
{
    impl_->worker = std::thread([impl = impl_.get()] { impl->loop(); });
}

SerialQueue::~SerialQueue()
{
    {
        std::lock_guard lock(impl_->mutex);
        impl_->stopping = true;
    }
    impl_->wake.notify_all();
    impl_->worker.join();
}

void SerialQueue::post(std::function<void()> job)
{
    {
        std::lock_guard lock(impl_->mutex);
        impl_->jobs.push_back(std::move(job));
    }
    impl_->wake.notify_one();
}

bool SerialQueue::drain(double seconds)
{
    std::unique_lock lock(impl_->mutex);
    return impl_->idle.wait_for(lock, std::chrono::duration<double>(seconds),
        [this] { return impl_->jobs.empty() && !impl_->busy; });
}

} // namespace sayloft
