#pragma once
// The active window as the window manager tells it: the root window's _NET_ACTIVE_WINDOW, watched
// on a connection of its own through PropertyNotify events (no polling).
#include "platform/ActiveWindowWatch.h"
#include "platform/x11/X11Connection.h"

#include <memory>

namespace sayloft {

class X11ActiveWindowWatch final : public ActiveWindowWatch {
public:
    // Nothing without an X display.
    static std::unique_ptr<X11ActiveWindowWatch> open();

    int fileDescriptor() const override;
    bool takeChanged() override;

private:
    X11ActiveWindowWatch(std::unique_ptr<X11Connection> connection, XAtomId activeWindow);

    std::unique_ptr<X11Connection> connection_;
    XAtomId activeWindow_;
};

} // namespace sayloft
