/*
 * Hands one text from the thread that ends the work to every coroutine waiting for it. The mutex
 * covers text_ and waiters_ together, so a waiter either finds the text or is on the list that
 * finish takes.
 */
#include "audio/StreamingTask.h"

#include <QThread>

namespace sayloft {

void StreamingTask::finish(std::string text)
{
    std::vector<Waiter> waiters;
    {
        std::lock_guard lock(mutex_);
        if (text_)
            return;
        text_ = std::move(text);
        waiters.swap(waiters_);
    }
    // Resumed outside the lock, because a waiter locks the same mutex again to read the text.
    void* here = QThread::currentThread();
    for (const auto& waiter : waiters) {
        if (waiter.thread == here)
            waiter.handle.resume();
        else
            async_detail::resumeOn(waiter.context, waiter.handle);
    }
}

bool StreamingTask::isFinished() const
{
    std::lock_guard lock(mutex_);
    return text_.has_value();
}

QCoro::Task<std::string> StreamingTask::text()
{
    struct Awaiter {
        StreamingTask& task;
        bool await_ready() const { return task.isFinished(); }
        bool await_suspend(std::coroutine_handle<> handle)
        {
            // Checked again under the lock: a waiter queued after finish had emptied the list
            // would never resume.
            std::lock_guard lock(task.mutex_);
            if (task.text_)
                return false; // finished meanwhile: go on at once
            task.waiters_.push_back({ handle, async_detail::threadContext(), QThread::currentThread() });
            return true;
        }
        void await_resume() const {}
    };
    Awaiter awaiter { *this }; // named: GCC 12 destroys a braced temporary awaiter twice
    co_await awaiter;
    std::lock_guard lock(mutex_);
    co_return *text_;
}

} // namespace sayloft
