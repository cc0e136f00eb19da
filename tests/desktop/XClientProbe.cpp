/*
 * Asks the X server about windows that may belong to another process. The free functions each open
 * a connection, ask and close it again. `MainThreadPing` keeps one connection, which its thread
 * alone uses after construction: `run` sends a ping, waits for the matching answer and records the
 * wait. The counters it shares with the calling thread are guarded by `mutex_`, and the destructor
 * stops and joins the thread before the connection goes.
 */
#include "desktop/XClientProbe.h"

#include "platform/x11/X11Connection.h"
#include "platform/x11/X11FocusedWindow.h"

#include <X11/Xlib.h>
#include <poll.h>
#include <xcb/xcb.h>

#include <algorithm>

namespace sayloft::desktoptest {

std::optional<bool> sameXConnection(unsigned long window, unsigned long other)
{
    // `xcb_connect` returns an object even when it fails, so it is disconnected on both paths; a
    // mask of 0 carries the failure on.
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    const uint32_t mask = xcb_connection_has_error(connection) ? 0 : xcb_get_setup(connection)->resource_id_mask;
    xcb_disconnect(connection);
    if (mask == 0)
        return std::nullopt;
    // Clearing the mask's bits leaves the connection's own base. With mask 0x1fffff, 0x2400007 and
    // 0x240001a both give 0x2400000 and match, while 0x2600003 gives 0x2600000.
    return (window & ~static_cast<unsigned long>(mask)) == (other & ~static_cast<unsigned long>(mask));
}

bool hasInputFocus(unsigned long window)
{
    const auto x = X11Connection::open();
    if (!x)
        return false;
    Display* display = x->display();
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(display, &focus, &revert);
    // Toolkits may put the focus on a child of their top-level window.
    while (focus != 0 && focus != PointerRoot && focus != x->root()) {
        // Climbs from the focused window through its parents until it meets `window` or the root.
        if (focus == window)
            return true;
        Window root = 0;
        Window parent = 0;
        Window* children = nullptr;
        unsigned count = 0;
        if (!XQueryTree(display, focus, &root, &parent, &children, &count))
            return false;
        // Xlib allocates the child list at each step, though only the parent is needed here.
        if (children)
            XFree(children);
        focus = parent;
    }
    return false;
}

std::string focusedWindowDescription()
{
    const auto x = X11Connection::open();
    const auto window = x ? focusedWindowIdentity(*x) : std::nullopt;
    if (!window)
        return "none the server could name";
    return window->className + " (" + (window->executable.empty() ? "its program unknown" : window->executable) + ")";
}

MainThreadPing::MainThreadPing(unsigned long window) : window_(window), x_(X11Connection::open())
{
    if (!x_)
        return;
    since_ = Clock::now();
    // Started last, so `since_` is set before the thread can read it. Without a display no thread
    // runs and `answered` stays 0.
    thread_ = std::thread([this] { run(*x_); });
}

MainThreadPing::~MainThreadPing()
{
    {
        // The lock ends before the join: `run` takes the same mutex each round and could not
        // finish otherwise.
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    if (thread_.joinable())
        thread_.join();
}

void MainThreadPing::restart()
{
    // A ping still under way is kept; `waitedLocked` counts it from the new `since_`.
    std::lock_guard lock(mutex_);
    since_ = Clock::now();
    longest_ = 0;
    answered_ = 0;
}

double MainThreadPing::longestWaitSeconds() const
{
    std::lock_guard lock(mutex_);
    return waiting_ ? std::max(longest_, waitedLocked(Clock::now())) : longest_;
}

int MainThreadPing::answered() const
{
    std::lock_guard lock(mutex_);
    return answered_;
}

double MainThreadPing::waitedLocked(Clock::time_point now) const
{
    // The caller holds `mutex_`. A ping sent at 10.0 s, with a restart at 10.4 s and an answer at
    // 10.5 s, counts as 0.1 s.
    return std::chrono::duration<double>(now - std::max(sentAt_, since_)).count();
}

void MainThreadPing::run(X11Connection& x)
{
    Display* display = x.display();
    const Atom protocols = x.atom("WM_PROTOCOLS");
    const Atom ping = x.atom("_NET_WM_PING");
    // Qt sends the answer to the root window for the window manager, to the clients that
    // listen for the root's structure (other toolkits: its substructure); any client may.
    XSelectInput(display, x.root(), StructureNotifyMask | SubstructureNotifyMask);
    long serial = 0;
    Clock::time_point nextPing = Clock::now();
    while (true) {
        {
            std::lock_guard lock(mutex_);
            if (stop_)
                return;
            if (!waiting_ && Clock::now() >= nextPing) {
                XEvent event {};
                event.xclient.type = ClientMessage;
                event.xclient.window = window_;
                event.xclient.message_type = protocols;
                event.xclient.format = 32;
                event.xclient.data.l[0] = static_cast<long>(ping);
                event.xclient.data.l[1] = ++serial; // the time stamp's place: Qt hands it back as it came
                event.xclient.data.l[2] = static_cast<long>(window_);
                XSendEvent(display, window_, False, NoEventMask, &event);
                XFlush(display);
                sentAt_ = Clock::now();
                waiting_ = true;
            }
        }
        pollfd ready { x.fileDescriptor(), POLLIN, 0 };
        // The 10 ms limit bounds how late a stop or a due ping is noticed.
        poll(&ready, 1, 10);
        while (XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
            const XClientMessageEvent& message = event.xclient;
            // The serial also drops a late answer to an earlier ping.
            if (event.type != ClientMessage || message.message_type != protocols || static_cast<Atom>(message.data.l[0]) != ping
                || message.data.l[1] != serial || static_cast<unsigned long>(message.data.l[2]) != window_)
                continue;
            const Clock::time_point now = Clock::now();
            std::lock_guard lock(mutex_);
            if (waiting_) {
                longest_ = std::max(longest_, waitedLocked(now));
                ++answered_;
                waiting_ = false;
                // Counted from the answer, so a slow window gets no backlog of pings.
                nextPing = now + std::chrono::milliseconds(100);
            }
        }
    }
}

} // namespace sayloft::desktoptest
