/*
 * Hides a window from the taskbar and pager, or shows it there again, by changing two
 * _NET_WM_STATE hints over a private connection. How it does so depends on the caller's word on
 * whether the window is mapped: a mapped window's state belongs to the window manager, which is
 * asked by message, while an unmapped window's property is edited directly. Both paths end in a
 * sync, so the change has reached the server on return.
 */
#include "platform/x11/X11TaskbarEntry.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <vector>

namespace sayloft {

std::unique_ptr<X11TaskbarEntry> X11TaskbarEntry::open()
{
    auto connection = X11Connection::open();
    if (!connection)
        return nullptr;
    return std::unique_ptr<X11TaskbarEntry>(new X11TaskbarEntry(std::move(connection)));
}

void X11TaskbarEntry::setSkipped(XWindowId window, bool mapped, bool skipped)
{
    if (x11_->lost() || window == 0)
        return;
    Display* display = x11_->display();
    const Atom state = x11_->atom("_NET_WM_STATE");
    const Atom hints[] = { x11_->atom("_NET_WM_STATE_SKIP_TASKBAR"), x11_->atom("_NET_WM_STATE_SKIP_PAGER") };
    if (mapped) {
        XEvent event {};
        event.xclient.type = ClientMessage;
        event.xclient.window = window;
        event.xclient.message_type = state;
        event.xclient.format = 32;
        event.xclient.data.l[0] = skipped ? 1 : 0; // _NET_WM_STATE_ADD / _REMOVE
        event.xclient.data.l[1] = static_cast<long>(hints[0]);
        event.xclient.data.l[2] = static_cast<long>(hints[1]);
        event.xclient.data.l[3] = 1; // a normal application asks
        // The message goes to the root with the substructure masks because that is where a window
        // manager listens; the window concerned is named inside the event.
        XSendEvent(display, x11_->root(), False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
        x11_->syncSucceeded();
        return;
    }
    // The property is one list shared with other states, so it is read, changed and written back
    // to keep the rest, such as a maximized state.
    std::vector<Atom> atoms;
    Atom type = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, window, state, 0, 64, False, XA_ATOM, &type, &format, &count, &after, &data) == Success
        && data != nullptr && format == 32) {
        const auto* values = reinterpret_cast<const Atom*>(data);
        atoms.assign(values, values + count);
    }
    if (data != nullptr)
        XFree(data);
    for (const Atom hint : hints) {
        // Removing before adding keeps a hint from appearing twice when the call is repeated; with
        // skipped false only the removal remains.
        atoms.erase(std::remove(atoms.begin(), atoms.end(), hint), atoms.end());
        if (skipped)
            atoms.push_back(hint);
    }
    XChangeProperty(display, window, state, XA_ATOM, 32, PropModeReplace, reinterpret_cast<const unsigned char*>(atoms.data()),
        static_cast<int>(atoms.size()));
    x11_->syncSucceeded();
}

} // namespace sayloft
