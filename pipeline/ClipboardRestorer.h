#pragma once
// Keeps the user's clipboard across one auto-paste: a snapshot taken just before the
// transcript is written goes back once the paste is done, unless someone wrote to the
// clipboard in the meantime.
//
// When the restore runs: not before 0.6 s after arming, and not before the target
// application has fetched the pasted text (or 3 s after arming, for an application that
// never asks), so a slow application never pastes the user's old clipboard.
//
// A paste into a terminal that reads PRIMARY (xterm) offers the text there too; that
// selection is kept the same way, restored with the clipboard, and the target's fetch from
// either selection counts as the fetch of the paste.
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

    // `primary` is the PRIMARY selection, or null where pastes never use it.
    ClipboardRestorer(std::shared_ptr<Clipboard> clipboard, EventRecorder recorder,
        std::shared_ptr<Clipboard> primary = nullptr);
    ~ClipboardRestorer();
    ClipboardRestorer(const ClipboardRestorer&) = delete;
    ClipboardRestorer& operator=(const ClipboardRestorer&) = delete;

    struct Pending {
        ClipboardSnapshot snapshot;
        int64_t transcriptChangeCount = 0;
    };

    Clipboard& clipboard() { return *clipboard_; }
    // PRIMARY, or null when this restorer does not keep it.
    Clipboard* primarySelection() { return primary_.get(); }
    // The snapshot waiting for its restore and the change count of the transcript it guards.
    const std::optional<Pending>& pending() const { return pending_; }
    // The same for PRIMARY, once a paste offered the text there.
    const std::optional<Pending>& pendingPrimary() const { return pendingPrimary_; }

    // A snapshot of the clipboard (of PRIMARY) taken on the capture queue; the calling thread
    // waits at most `timeout` seconds and gets an empty snapshot when the reading is slower.
    ClipboardSnapshot captureSnapshot(double timeout);
    ClipboardSnapshot capturePrimarySnapshot(double timeout);
    // Remembers the snapshot for the transcript written with this change count (and, when
    // the paste offered it on PRIMARY too, that selection's pair) and schedules the restore;
    // nothing is scheduled when there is nothing to restore. A PRIMARY pair still waiting from
    // an earlier paste stays and is restored with this one. Main thread.
    void arm(ClipboardSnapshot snapshot, int64_t transcriptChangeCount, std::optional<Pending> primary = std::nullopt);
    // The delayed restore: writes each snapshot back when its selection still holds the
    // transcript, else leaves it alone. Does nothing when a newer arm replaced the pair.
    void restoreIfUnchanged(int64_t transcriptChangeCount);

private:
    struct Schedule;
    ClipboardSnapshot capture(const std::shared_ptr<Clipboard>& source, double timeout, const char* timeoutLine);
    void minimumDelayPassed(int64_t count);
    void transcriptFetched(int64_t count);
    void primaryFetched(int64_t primaryCount);
    void restorePrimary();

    std::shared_ptr<Clipboard> clipboard_;
    std::shared_ptr<Clipboard> primary_;
    EventRecorder record_;
    std::optional<Pending> pending_;
    std::optional<Pending> pendingPrimary_;
    std::unique_ptr<Schedule> schedule_;
    std::unique_ptr<SerialQueue> captureQueue_;
    // Scheduled calls hold this weakly and do nothing once the restorer is gone.
    std::shared_ptr<ClipboardRestorer*> self_;
};

} // namespace sayloft
