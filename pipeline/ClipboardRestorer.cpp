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
    std::optional<int64_t> primaryCount; // when this paste offered the text on PRIMARY too
    bool minimumPassed = false;
};

ClipboardRestorer::ClipboardRestorer(std::shared_ptr<Clipboard> clipboard, EventRecorder recorder,
    std::shared_ptr<Clipboard> primary)
    : clipboard_(std::move(clipboard))
    , primary_(std::move(primary))
    , record_(std::move(recorder))
    , self_(std::make_shared<ClipboardRestorer*>(this))
{
    std::weak_ptr<ClipboardRestorer*> weak = self_;
    clipboard_->setFetchObserver([weak](int64_t count) {
        if (auto self = weak.lock())
            (*self)->transcriptFetched(count);
    });
    if (primary_) {
        primary_->setFetchObserver([weak](int64_t count) {
            if (auto self = weak.lock())
                (*self)->primaryFetched(count);
        });
    }
}

ClipboardRestorer::~ClipboardRestorer()
{
    clipboard_->setFetchObserver(nullptr);
    if (primary_)
        primary_->setFetchObserver(nullptr);
}

ClipboardSnapshot ClipboardRestorer::captureSnapshot(double timeout)
{
    return capture(clipboard_, timeout, "clipboard capture timed out — preserving nothing this dictation");
}

ClipboardSnapshot ClipboardRestorer::capturePrimarySnapshot(double timeout)
{
    if (!primary_)
        return {};
    return capture(primary_, timeout, "primary selection capture timed out — preserving nothing this dictation");
}

ClipboardSnapshot ClipboardRestorer::capture(const std::shared_ptr<Clipboard>& source, double timeout, const char* timeoutLine)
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
    captureQueue_->post([box, source] {
        ClipboardSnapshot snapshot = ClipboardSnapshot::capture(*source);
        std::lock_guard lock(box->mutex);
        box->snapshot = std::move(snapshot);
        box->finished = true;
        box->done.notify_all();
    });
    std::unique_lock lock(box->mutex);
    if (!box->done.wait_for(lock, std::chrono::duration<double>(timeout), [&] { return box->finished; })) {
        applog::debug(timeoutLine);
        return {};
    }
    return std::move(box->snapshot);
}

void ClipboardRestorer::arm(ClipboardSnapshot snapshot, int64_t transcriptChangeCount, std::optional<Pending> primary)
{
    const bool hasItems = !snapshot.isEmpty();
    record_(Event::clipboardRestoreArmed, std::nullopt, hasItems ? 1 : 0);
    pending_ = Pending { std::move(snapshot), transcriptChangeCount };
    std::optional<int64_t> primaryCount;
    if (primary) {
        primaryCount = primary->transcriptChangeCount;
        pendingPrimary_ = std::move(primary);
    }
    schedule_.reset();
    // A PRIMARY pair left by an earlier paste into xterm is restored with this paste.
    const bool primaryHasItems = pendingPrimary_ && !pendingPrimary_->snapshot.isEmpty();
    if (!hasItems && !primaryHasItems)
        return;
    schedule_ = std::make_unique<Schedule>(Schedule { transcriptChangeCount, primaryCount, false });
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
    const bool fetchedPrimary = schedule_->primaryCount && primary_ && primary_->wasFetched(*schedule_->primaryCount);
    if (clipboard_->wasFetched(count) || fetchedPrimary)
        restoreIfUnchanged(count);
}

void ClipboardRestorer::transcriptFetched(int64_t count)
{
    if (schedule_ && schedule_->count == count && schedule_->minimumPassed)
        restoreIfUnchanged(count);
}

void ClipboardRestorer::primaryFetched(int64_t primaryCount)
{
    // xterm takes the text from PRIMARY and never asks the clipboard.
    if (schedule_ && schedule_->primaryCount == primaryCount && schedule_->minimumPassed)
        restoreIfUnchanged(schedule_->count);
}

void ClipboardRestorer::restoreIfUnchanged(int64_t transcriptChangeCount)
{
    if (!pending_ || pending_->transcriptChangeCount != transcriptChangeCount)
        return;
    schedule_.reset();
    restorePrimary();
    // An empty snapshot has nothing to restore; it stays pending until the next arm, so a
    // quick next paste reuses it instead of reading back this transcript.
    if (pending_->snapshot.isEmpty())
        return;
    ClipboardSnapshot snapshot = std::move(pending_->snapshot);
    pending_.reset();
    if (clipboard_->changeCount() == transcriptChangeCount) {
        snapshot.restore(*clipboard_);
        record_(Event::clipboardRestored, std::nullopt, std::nullopt);
        applog::debug("clipboard restored after auto-paste");
    } else {
        record_(Event::clipboardRestoreSkipped, std::nullopt, std::nullopt);
        applog::debug("clipboard restore skipped (clipboard changed since paste)");
    }
}

void ClipboardRestorer::restorePrimary()
{
    if (!primary_ || !pendingPrimary_ || pendingPrimary_->snapshot.isEmpty())
        return;
    const Pending pair = std::move(*pendingPrimary_);
    pendingPrimary_.reset();
    // Selecting text anywhere replaces PRIMARY: a newer selection is the user's and stays.
    if (primary_->changeCount() == pair.transcriptChangeCount) {
        pair.snapshot.restore(*primary_);
        applog::debug("primary selection restored after auto-paste");
    } else {
        applog::debug("primary selection restore skipped (selection changed since paste)");
    }
}

} // namespace sayloft
