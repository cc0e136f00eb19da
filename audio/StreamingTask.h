#pragma once
// The handle of a running live recognition: a task that ends with a text and never fails.
// The engine starts it, the finalisation coordinator waits for its text and may cancel it.
// Any thread may finish or cancel it; every waiter resumes on its own thread.
#include <QCoroTask>

#include <atomic>
#include <coroutine>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/Async.h"

namespace sayloft {

class StreamingTask {
public:
    StreamingTask() = default;
    StreamingTask(const StreamingTask&) = delete;
    StreamingTask& operator=(const StreamingTask&) = delete;

    // Asks the work to stop early; it still ends with a text (possibly empty).
    void cancel() { token_.cancel(); }
    bool isCancelled() const { return token_.isCancelled(); }
    // The token the work watches.
    CancelToken token() const { return token_; }

    // Signs of life the finalisation's time limit reads (any thread): the work raises the count
    // as it goes (a buffer decoded), and is preparing while its decoder is still being built,
    // which may take long on a busy machine; a change of preparing is progress too.
    void noteProgress() { progress_.fetch_add(1, std::memory_order_relaxed); }
    std::uint64_t progress() const { return progress_.load(std::memory_order_relaxed); }
    void setPreparing(bool preparing)
    {
        preparing_.store(preparing, std::memory_order_relaxed);
        noteProgress();
    }
    bool isPreparing() const { return preparing_.load(std::memory_order_relaxed); }

    // Ends the task with its text; later calls do nothing. A waiter on this thread resumes
    // before this returns, waiters on other threads resume on their own event loops.
    void finish(std::string text);
    bool isFinished() const;

    // The text, once the task has ended (at once when it already has).
    QCoro::Task<std::string> text();

private:
    struct Waiter {
        std::coroutine_handle<> handle;
        InboxAddress context;
        void* thread;
    };

    CancelToken token_;
    std::atomic<std::uint64_t> progress_ { 0 };
    std::atomic<bool> preparing_ { false };
    mutable std::mutex mutex_;
    std::optional<std::string> text_;
    std::vector<Waiter> waiters_;
};

using StreamingTaskHandle = std::shared_ptr<StreamingTask>;

} // namespace sayloft
