#pragma once
// Whether one of our windows has a taskbar and pager entry: EWMH's _NET_WM_STATE_SKIP_TASKBAR
// and _NET_WM_STATE_SKIP_PAGER. A window not yet mapped gets them written into its
// _NET_WM_STATE (Qt merges what is there with its own states when it maps the window); a mapped
// one is changed by asking the window manager through the root window, as EWMH requires.
// Over its own connection; main thread.
#include "platform/x11/X11Connection.h"

#include <memory>

namespace sayloft {

class X11TaskbarEntry {
public:
    // Nothing without an X server.
    static std::unique_ptr<X11TaskbarEntry> open();

    void setSkipped(XWindowId window, bool mapped, bool skipped);

private:
    explicit X11TaskbarEntry(std::unique_ptr<X11Connection> connection) : x11_(std::move(connection)) {}

    std::unique_ptr<X11Connection> x11_;
};

} // namespace sayloft
