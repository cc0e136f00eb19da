#pragma once
// The talk-key listener: turns presses and releases of the chosen key into `onStart` and
// `onStop` on the main thread. Listen-only; it decides nothing about recording.
#include "pipeline/EventRecorder.h"
#include "platform/KeySource.h"
#include "services/common/HotkeyChoice.h"

#include <QObject>

#include <functional>
#include <memory>

namespace sayloft {

class HotkeyListener {
public:
    // The composition root passes the X11 source; tests pass a fake source and their own recorder.
    HotkeyListener(std::unique_ptr<KeySource> source, EventRecorder recorder);
    ~HotkeyListener();
    HotkeyListener(const HotkeyListener&) = delete;
    HotkeyListener& operator=(const HotkeyListener&) = delete;

    // Called on the main thread after each key-down / key-up edge, never inside the key
    // reading itself; read when the queued call runs, not when the edge was seen.
    std::function<void()> onStart;
    std::function<void()> onStop;
    // The key to watch; its owner sets it from the settings between stop() and start().
    HotkeyChoice hotkey = HotkeyChoice::rightControl;

    // Starts listening; true when the key source was created. The fn key never reaches
    // X11, so it gives false. Does not tear down a live source: callers stop() first.
    bool start();
    // Records the stop, drops the source and forgets a held key without reporting its release.
    void stop();

    // The listener believes the talk key is held.
    bool keyDown() const { return keyDown_; }
    // A source was created by the last start and has not been stopped.
    bool hasTap() const { return tapCreated_; }
    // The talk key is live: a source exists and is still connected.
    bool isLive() const;

private:
    void handleKey(bool pressed);
    void handleLost();
    void setKeyDown(bool down);

    std::unique_ptr<KeySource> source_;
    EventRecorder record_;
    bool tapCreated_ = false;
    bool keyDown_ = false;
    // Queued callbacks are bound to this object and dropped with it.
    std::unique_ptr<QObject> callbackContext_;
};

} // namespace sayloft
