#pragma once
// Keeps the user's clipboard across one auto-paste: a snapshot taken just before the
// transcript is written goes back once the paste is done, unless someone wrote to the
// clipboard in the meantime.
//
// When the restore runs: not before 0.6 s after arming, and not before the target
// application has fetched the pasted text (or 3 s after arming, for an application that
// never asks), so a slow application never pastes the user's old clipboard.
#include "pipeline/ClipboardSnapshot.h"
#include "pipeline/EventRecorder.h"
#include "platform/base/Async.h"

#include <memory>
#include <optional>

namespace sayloft {

class ClipboardRestorer {
public:
    static constexpr double restoreDelay = 0.6;
    static constexpr double fetchWaitLimit = 3.0;

    ClipboardRestorer(std::shared_ptr<Clipboard> clipboard, EventRecorder recorder);
    ~ClipboardRestorer();
    ClipboardRestorer(const ClipboardRestorer&) = delete;
    ClipboardRestorer& operator=(const ClipboardRestorer&) = delete;

    struct Pending {
        ClipboardSnapshot snapshot;
        int64_t transcriptChangeCount = 0;
    };

    Clipboard& clipboard() { return *clipboard_; }
    // The snapshot waiting for its restore and the change count of the transcript it guards.
    const std::optional<Pending>& pending() const { return pending_; }

    // A snapshot of the clipboard taken on the capture queue; the calling thread waits at
    // most `timeout` seconds and gets an empty snapshot when the reading is slower.
    ClipboardSnapshot captureSnapshot(double timeout);
    // Remembers the snapshot for the transcript written with this change count and schedules
    // its restore (nothing is scheduled for an empty snapshot). Main thread.
    void arm(ClipboardSnapshot snapshot, int64_t transcriptChangeCount);
    // The delayed restore: writes the snapshot back when the clipboard still holds the
    // transcript, else leaves it alone. Does nothing when a newer arm replaced the pair.
    void restoreIfUnchanged(int64_t transcriptChangeCount);

private:
    struct Schedule;
    void minimumDelayPassed(int64_t count);
    void transcriptFetched(int64_t count);

    std::shared_ptr<Clipboard> clipboard_;
    EventRecorder record_;
    std::optional<Pending> pending_;
    std::unique_ptr<Schedule> schedule_;
    std::unique_ptr<SerialQueue> captureQueue_;
    // Scheduled calls hold this weakly and do nothing once the restorer is gone.
    std::shared_ptr<ClipboardRestorer*> self_;
};

} // namespace sayloft
