#pragma once
// Presses and releases of one right-hand modifier key, from the whole login session,
// listen-only. The X11 source reads XInput2 raw key events; tests use a fake.
#include <functional>
#include <memory>

namespace sayloft {

enum class RightModifierKey { alt, super, control };

class KeySource {
public:
    virtual ~KeySource() = default;

    // Starts delivering presses (true) and releases (false) of `key` to `onKey`, on the
    // calling thread's event loop. `onLost` runs once when the source dies by itself
    // (the display connection broke). False when listening is impossible; nothing is kept then.
    virtual bool start(RightModifierKey key, std::function<void(bool pressed)> onKey,
        std::function<void()> onLost) = 0;
    // Stops and forgets the callbacks. Safe when not started.
    virtual void stop() = 0;
    // Started and still connected.
    virtual bool isLive() const = 0;
};

} // namespace sayloft
