#include "pipeline/ClipboardRestorer.h"

#include "platform/base/Clock.h"
#include "platform/base/Log.h"

#include <condition_variable>
#include <mutex>

namespace sayloft {

using Event = SupportDiagnostics::Event;

// Where the restore of the current pair stands: the minimum delay and the target's fetch
// must both have happened (or the fetch wait run out).
struct ClipboardRestorer::Schedule {
    int64_t count = 0;
    bool minimumPassed = false;
};

ClipboardRestorer::ClipboardRestorer(std::shared_ptr<Clipboard> clipboard, EventRecorder recorder)
    : clipboard_(std::move(clipboard))
    , record_(std::move(recorder))
    , self_(std::make_shared<ClipboardRestorer*>(this))
{
    std::weak_ptr<ClipboardRestorer*> weak = self_;
    clipboard_->setFetchObserver([weak](int64_t count) {
        if (auto self = weak.lock())
            (*self)->transcriptFetched(count);
    });
}

ClipboardRestorer::~ClipboardRestorer()
{
    clipboard_->setFetchObserver(nullptr);
}

ClipboardSnapshot ClipboardRestorer::captureSnapshot(double timeout)
{
    struct Box {
        std::mutex mutex;
        std::condition_variable done;
        bool finished = false;
        ClipboardSnapshot snapshot;
    };
    auto box = std::make_shared<Box>();
    if (!captureQueue_)
        captureQueue_ = std::make_unique<SerialQueue>("com.sayloft.clipboard-capture");
    // The job keeps its own references: a capture that outlives the wait finishes into an
    // abandoned box, and the next capture queues behind it.
    captureQueue_->post([box, clipboard = clipboard_] {
        ClipboardSnapshot snapshot = ClipboardSnapshot::capture(*clipboard);
        std::lock_guard lock(box->mutex);
        box->snapshot = std::move(snapshot);
        box->finished = true;
        box->done.notify_all();
    });
    std::unique_lock lock(box->mutex);
    if (!box->done.wait_for(lock, std::chrono::duration<double>(timeout), [&] { return box->finished; })) {
        applog::debug("clipboard capture timed out — preserving nothing this dictation");
        return {};
    }
    return std::move(box->snapshot);
}

void ClipboardRestorer::arm(ClipboardSnapshot snapshot, int64_t transcriptChangeCount)
{
    const bool hasItems = !snapshot.isEmpty();
    record_(Event::clipboardRestoreArmed, std::nullopt, hasItems ? 1 : 0);
    pending_ = Pending { std::move(snapshot), transcriptChangeCount };
    schedule_.reset();
    if (!hasItems)
        return;
    schedule_ = std::make_unique<Schedule>(Schedule { transcriptChangeCount, false });
    std::weak_ptr<ClipboardRestorer*> weak = self_;
    const int64_t count = transcriptChangeCount;
    clock().schedule(restoreDelay, [weak, count] {
        if (auto self = weak.lock())
            (*self)->minimumDelayPassed(count);
    });
    // An application that never fetches (it ignored the paste, or has no text field) must
    // not keep the user's clipboard away for good.
    clock().schedule(fetchWaitLimit, [weak, count] {
        if (auto self = weak.lock())
            (*self)->restoreIfUnchanged(count);
    });
}

void ClipboardRestorer::minimumDelayPassed(int64_t count)
{
    if (!schedule_ || schedule_->count != count)
        return;
    schedule_->minimumPassed = true;
    if (clipboard_->wasFetched(count))
        restoreIfUnchanged(count);
}

void ClipboardRestorer::transcriptFetched(int64_t count)
{
    if (schedule_ && schedule_->count == count && schedule_->minimumPassed)
        restoreIfUnchanged(count);
}

void ClipboardRestorer::restoreIfUnchanged(int64_t transcriptChangeCount)
{
    if (!pending_ || pending_->transcriptChangeCount != transcriptChangeCount)
        return;
    ClipboardSnapshot snapshot = std::move(pending_->snapshot);
    pending_.reset();
    schedule_.reset();
    if (clipboard_->changeCount() == transcriptChangeCount) {
        snapshot.restore(*clipboard_);
        record_(Event::clipboardRestored, std::nullopt, std::nullopt);
        applog::debug("clipboard restored after auto-paste");
    } else {
        record_(Event::clipboardRestoreSkipped, std::nullopt, std::nullopt);
        applog::debug("clipboard restore skipped (clipboard changed since paste)");
    }
}

} // namespace sayloft
