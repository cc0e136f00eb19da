#include "platform/x11/X11Connection.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <map>
#include <mutex>

namespace sayloft {

// Xlib's error handlers are process-wide. Ours answer for our own connections and pass
// every other display on to whatever handler was installed before (Xlib's defaults exit).
struct X11ConnectionRegistry {
    static X11ConnectionRegistry& instance()
    {
        // Never destroyed: connections held by other static objects close after it would go.
        static auto* registry = new X11ConnectionRegistry;
        return *registry;
    }

    std::mutex mutex;
    std::map<Display*, X11Connection*> connections;
    XErrorHandler previousError = nullptr;
    XIOErrorHandler previousIOError = nullptr;

    X11Connection* find(Display* display)
    {
        std::lock_guard lock(mutex);
        auto it = connections.find(display);
        return it == connections.end() ? nullptr : it->second;
    }

    static int onError(Display* display, XErrorEvent* event)
    {
        auto& self = instance();
        if (X11Connection* connection = self.find(display)) {
            connection->errors_.fetch_add(1);
            return 0;
        }
        return self.previousError ? self.previousError(display, event) : 0;
    }

    static int onIOError(Display* display)
    {
        auto& self = instance();
        if (X11Connection* connection = self.find(display)) {
            connection->lost_.store(true);
            return 0;
        }
        return self.previousIOError ? self.previousIOError(display) : 0;
    }

    // Called after onIOError; returning keeps the process alive (Xlib 1.7 and later).
    static void onIOErrorExit(Display* display, void*)
    {
        if (X11Connection* connection = instance().find(display))
            connection->lost_.store(true);
    }

    void installHandlers()
    {
        static std::once_flag once;
        std::call_once(once, [this] {
            previousError = XSetErrorHandler(&X11ConnectionRegistry::onError);
            previousIOError = XSetIOErrorHandler(&X11ConnectionRegistry::onIOError);
        });
    }
};

std::unique_ptr<X11Connection> X11Connection::open()
{
    auto& registry = X11ConnectionRegistry::instance();
    registry.installHandlers();
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr)
        return nullptr;
    std::unique_ptr<X11Connection> connection(new X11Connection(display));
    {
        std::lock_guard lock(registry.mutex);
        registry.connections[display] = connection.get();
    }
    XSetIOErrorExitHandler(display, &X11ConnectionRegistry::onIOErrorExit, nullptr);
    return connection;
}

X11Connection::X11Connection(Display* display) : display_(display) {}

X11Connection::~X11Connection()
{
    // The handlers stay registered until XCloseDisplay returns so a late error still finds its
    // owner. A connection lost under a request is left with Xlib's display lock in a state that
    // XCloseDisplay waits on for ever: its socket is closed and its memory left instead.
    if (lost())
        ::close(ConnectionNumber(display_));
    else
        XCloseDisplay(display_);
    auto& registry = X11ConnectionRegistry::instance();
    std::lock_guard lock(registry.mutex);
    registry.connections.erase(display_);
}

bool X11Connection::serverGone()
{
    if (lost())
        return true;
    char byte = 0;
    const ssize_t peeked = ::recv(fileDescriptor(), &byte, 1, MSG_PEEK | MSG_DONTWAIT);
    if (peeked == 0 || (peeked < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR))
        lost_.store(true);
    return lost();
}

bool X11Connection::syncSucceeded()
{
    if (lost())
        return false;
    XSync(display_, False);
    return takeErrorCount() == 0 && !lost();
}

XWindowId X11Connection::root() const
{
    return DefaultRootWindow(display_);
}

int X11Connection::fileDescriptor() const
{
    return ConnectionNumber(display_);
}

XAtomId X11Connection::atom(const char* name)
{
    return XInternAtom(display_, name, False);
}

std::optional<std::string> X11Connection::text(XWindowId window, XAtomId property)
{
    if (lost())
        return std::nullopt;
    XTextProperty text {};
    if (XGetTextProperty(display_, window, &text, property) == 0)
        return std::nullopt;
    std::optional<std::string> value;
    if (text.value != nullptr && text.format == 8 && !lost())
        value = std::string(reinterpret_cast<const char*>(text.value), text.nitems);
    if (text.value != nullptr)
        XFree(text.value);
    return value;
}

std::optional<std::string> X11Connection::rootText(const char* name)
{
    if (lost())
        return std::nullopt;
    const Atom property = XInternAtom(display_, name, True);
    if (property == None)
        return std::nullopt;
    return text(root(), property);
}

} // namespace sayloft
