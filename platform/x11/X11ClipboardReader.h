#pragma once
// Reads a selection (CLIPBOARD or PRIMARY) on a private display connection, off the main thread:
// the owner's TARGETS, then each target's data, INCR transfers included. Every wait is
// bounded by one deadline for the whole reading and the data by a byte budget, so an owner
// that never answers, answers garbage or offers gigabytes costs a bounded time.
#include "platform/Clipboard.h"
#include "platform/x11/X11Connection.h"

#include <chrono>
#include <functional>

namespace sayloft {

class X11ClipboardReader final : public ClipboardReading {
public:
    struct Limits {
        double seconds = 1.0;                // the whole reading
        int64_t bytes = int64_t(64) << 20;   // all data together
    };
    // When the owner is one of this process's windows its answer would have to come from
    // the main thread, which may be the one waiting: `ownContents` supplies it instead.
    using OwnContents = std::function<std::optional<ClipboardItem>(XWindowId owner)>;

    // Nothing when no display connection can be opened.
    static std::unique_ptr<X11ClipboardReader> open(const char* selection, Limits limits, OwnContents ownContents);
    ~X11ClipboardReader() override;

    int itemCount() override;
    std::vector<std::string> types(int item) override;
    std::optional<QByteArray> data(int item, const std::string& type) override;

    // Targets that describe or act on the selection instead of holding data: never read, never re-offered.
    static bool isMetaTarget(const std::string& name);

private:
    X11ClipboardReader(std::unique_ptr<X11Connection> connection, const char* selection, Limits limits);
    void loadTargets();
    // The selection converted to `target`, as the raw bytes of the property (INCR followed).
    std::optional<QByteArray> convert(XAtomId target, XAtomId* type = nullptr, int* format = nullptr);
    std::optional<QByteArray> readIncremental();
    // Waits for an event on our window matching `type` (and, for PropertyNotify, a new value).
    bool waitFor(int eventType, void* eventOut);
    double remainingSeconds() const;

    std::unique_ptr<X11Connection> connection_;
    Limits limits_;
    std::chrono::steady_clock::time_point deadline_;
    int64_t bytesLeft_;
    XWindowId window_ = 0;
    XAtomId selection_ = 0;
    XAtomId property_ = 0;
    bool loaded_ = false;
    std::optional<ClipboardItem> own_;
    std::vector<std::string> targets_;
};

} // namespace sayloft
