#pragma once
// The talk key on X11: XInput2 raw key events selected on the root window of a private
// display connection, read on the main loop through a socket notifier. Raw events reach a
// root-window listener whatever window has the focus and whatever grabs are active.
#include "platform/KeySource.h"
#include "platform/x11/X11Connection.h"

#include <QSocketNotifier>

#include <set>

namespace sayloft {

class X11KeySource final : public KeySource {
public:
    X11KeySource();
    ~X11KeySource() override;

    bool start(RightModifierKey key, std::function<void(bool pressed)> onKey, std::function<void()> onLost) override;
    void stop() override;
    bool isLive() const override;

    // Whether XInput2 (2.0 or later) is offered on this display; opens a short connection.
    static bool isAvailable();
    // Key codes that carry the key's keysyms in the current keyboard mapping.
    static std::set<int> keyCodesFor(Display* display, RightModifierKey key);

    // Tests: the socket of the live connection (shut it down to simulate a dying server), or -1.
    int connectionSocketForTesting() const;

private:
    void readEvents();
    void refreshKeyCodes();
    void markLost();

    std::unique_ptr<X11Connection> connection_;
    std::unique_ptr<QSocketNotifier> notifier_;
    RightModifierKey key_ = RightModifierKey::alt;
    std::set<int> keyCodes_;
    int xiOpcode_ = 0;
    bool lost_ = false;
    std::function<void(bool)> onKey_;
    std::function<void()> onLost_;
};

} // namespace sayloft
