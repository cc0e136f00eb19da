#pragma once
// An X11 selection as a Clipboard: CLIPBOARD, or PRIMARY for the terminals that paste from it.
//
// Writes go through Qt's clipboard (main thread) with data this process serves itself, so
// we learn when another application fetches it. What this process's own widgets put there
// through Qt (a copy from a text field, a selection) is taken in as our own contents too. Reads run on a private connection
// (X11ClipboardReader), never through Qt, whose clipboard blocks the main thread while an
// owner answers. X11 keeps no change counter: ours counts our own writes as they happen
// and every other owner change from XFixes selection notifications.
#include "platform/Clipboard.h"
#include "platform/x11/X11ClipboardReader.h"

#include <QMimeData>
#include <QObject>
#include <QSocketNotifier>

#include <atomic>
#include <mutex>
#include <set>

namespace sayloft {

class X11Clipboard final : public Clipboard {
public:
    enum class Selection { clipboard, primary };

    // The process-wide CLIPBOARD and PRIMARY, created on first use (needs the QGuiApplication).
    static std::shared_ptr<X11Clipboard> shared();
    static std::shared_ptr<X11Clipboard> sharedPrimary();

    explicit X11Clipboard(Selection selection = Selection::clipboard);
    ~X11Clipboard() override;

    int64_t changeCount() override;
    void writeString(const QString& text) override;
    void writeItems(const std::vector<ClipboardItem>& items) override;
    bool wasFetched(int64_t changeCount) override;
    void setFetchObserver(std::function<void(int64_t)> observer) override;
    std::unique_ptr<ClipboardReading> beginReading() override;

    // Owner changes are seen (an X display with XFixes); without them only our writes count.
    bool watchesOwnerChanges() const { return monitor_ != nullptr; }
    // Bounds of one reading (tests shorten them).
    void setReadLimits(X11ClipboardReader::Limits limits);

private:
    void startMonitor();
    void readMonitorEvents();
    // Starts the monitor if need be and reads every owner change the server has sent so far.
    void catchUpWithOwners();
    void qtClipboardChanged(int mode);
    void adoptQtContents(const QMimeData* data);
    // After Qt's write: claims the selection again when the server refused Qt's claim.
    void claimIfRefused();
    // Learns the window that owns the selection now (ours, after our write); false when none.
    bool noteOwnerWindow();
    void write(ClipboardItem pairs);
    void noteFetched(int64_t count);
    const char* selectionName() const;

    const Selection selection_;
    struct Monitor;
    std::unique_ptr<Monitor> monitor_;
    bool monitorTried_ = false;
    int64_t count_ = 0;
    int pendingEchoes_ = 0; // our writes whose owner notification has not arrived yet
    std::set<int64_t> fetched_;
    std::function<void(int64_t)> fetchObserver_;
    bool writing_ = false;
    std::unique_ptr<QObject> context_;

    // Shared with the reading thread.
    std::mutex mutex_;
    std::atomic<XWindowId> ownWindow_ { 0 };
    std::optional<ClipboardItem> ownContents_;
    X11ClipboardReader::Limits limits_;
};

} // namespace sayloft
