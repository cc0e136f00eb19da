#pragma once
// One private Xlib connection that survives a dying X server: a lost connection marks
// this object as lost instead of ending the process, and protocol errors on it are
// collected instead of printed. Every X11 layer of the application opens its own.
#include <atomic>
#include <memory>
#include <optional>
#include <string>

// Xlib's own declarations, without its macros (None, Bool, Status, KeyPress...) that clash
// with Qt: include <X11/Xlib.h> only in .cpp files, after the Qt headers.
typedef struct _XDisplay Display;

namespace sayloft {

using XWindowId = unsigned long; // Xlib's Window
using XAtomId = unsigned long;   // Xlib's Atom

class X11Connection {
public:
    // Nothing when no display can be opened ($DISPLAY unset, server gone).
    static std::unique_ptr<X11Connection> open();
    ~X11Connection();
    X11Connection(const X11Connection&) = delete;
    X11Connection& operator=(const X11Connection&) = delete;

    Display* display() const { return display_; }
    XWindowId root() const;
    int fileDescriptor() const;

    // The server closed the connection or it broke; every further request is a no-op.
    bool lost() const { return lost_.load(); }
    // Reads, without waiting, whether the server closed the socket; marks the connection lost
    // before Xlib meets the closed socket itself, whose handling of it leaves the display's lock
    // released twice (closing the display would then wait for ever).
    bool serverGone();

    // Protocol errors seen on this connection since the last call (and clears the count).
    // Call after XSync to learn whether the requests before it failed.
    int takeErrorCount() { return errors_.exchange(0); }
    // XSync, then whether any request since the previous check failed or the connection died.
    bool syncSucceeded();

    // Reads the atom for `name`, creating it.
    XAtomId atom(const char* name);
    // A text property of `window` in 8-bit characters; nothing when unset or of wider ones.
    std::optional<std::string> text(XWindowId window, XAtomId property);
    // The root window's text property `name`; nothing when unset (the atom is not made).
    std::optional<std::string> rootText(const char* name);

private:
    explicit X11Connection(Display* display);
    friend struct X11ConnectionRegistry;

    Display* display_;
    std::atomic<bool> lost_ { false };
    std::atomic<int> errors_ { 0 };
};

} // namespace sayloft
