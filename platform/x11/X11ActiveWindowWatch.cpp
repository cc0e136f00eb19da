/*
 * Subscribes to property changes on the root window over a private X connection and turns them
 * into a yes or no answer. The caller waits on fileDescriptor() and then calls takeChanged(),
 * which empties the event queue.
 */
#include "platform/x11/X11ActiveWindowWatch.h"

#include <X11/Xlib.h>

namespace sayloft {

std::unique_ptr<X11ActiveWindowWatch> X11ActiveWindowWatch::open()
{
    auto connection = X11Connection::open();
    if (!connection)
        return nullptr;
    const XAtomId activeWindow = connection->atom("_NET_ACTIVE_WINDOW");
    XSelectInput(connection->display(), connection->root(), PropertyChangeMask);
    // XSelectInput only queues its request. Unflushed, it could leave a caller asleep on the
    // descriptor with no event ever coming.
    XFlush(connection->display());
    return std::unique_ptr<X11ActiveWindowWatch>(new X11ActiveWindowWatch(std::move(connection), activeWindow));
}

X11ActiveWindowWatch::X11ActiveWindowWatch(std::unique_ptr<X11Connection> connection, XAtomId activeWindow)
    : connection_(std::move(connection)), activeWindow_(activeWindow)
{
}

int X11ActiveWindowWatch::fileDescriptor() const { return connection_->lost() ? -1 : connection_->fileDescriptor(); }

bool X11ActiveWindowWatch::takeChanged()
{
    if (connection_->serverGone())
        return false;
    Display* display = connection_->display();
    bool changed = false;
    // XPending reads what the socket holds without blocking.
    while (!connection_->lost() && XPending(display) > 0) {
        XEvent event;
        XNextEvent(display, &event);
        // The mask delivers changes of other root properties too, and those are dropped here.
        // Several window switches since the last call give a single true.
        if (event.type == PropertyNotify && event.xproperty.atom == activeWindow_)
            changed = true;
    }
    return changed;
}

} // namespace sayloft
