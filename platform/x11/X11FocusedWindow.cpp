/*
 * Identifies the focused window by walking from the X input focus up the window tree to a client
 * window, falling back to the window manager's _NET_ACTIVE_WINDOW when that finds none. The
 * client's class names are read from the window itself, and its program name by way of its process
 * id and /proc. Windows can vanish between any two requests, so failed reads leave fields empty or
 * yield nothing, and the connection's error count is cleared at the end.
 */
#include "platform/x11/X11FocusedWindow.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <climits>
#include <string>
#include <unistd.h>

namespace sayloft {
namespace {

// Asks for zero bytes of any type: the reply still carries the property's type, which stays None
// when the property is unset or the window is gone.
bool hasProperty(Display* display, Window window, Atom property)
{
    Atom type = None;
    int format = 0;
    unsigned long items = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    const bool found = XGetWindowProperty(display, window, property, 0, 0, False, AnyPropertyType, &type, &format,
                           &items, &after, &data)
            == Success
        && type != None;
    if (data != nullptr)
        XFree(data);
    return found;
}

// A window manager may give the focus to a child of the client window (or, rarely, to its
// own frame): the first window from the focus up to the root that is a client, i.e. one the
// window manager marked with WM_STATE or one that names its class.
std::optional<Window> clientWindowAbove(X11Connection& connection, Window window)
{
    Display* display = connection.display();
    const Window root = DefaultRootWindow(display);
    const Atom wmState = connection.atom("WM_STATE");
    // The root is never tested, so a focus on the root itself gives nothing. The cap of 32 levels
    // bounds the number of round trips.
    for (int depth = 0; window != None && window != root && depth < 32; ++depth) {
        if (hasProperty(display, window, wmState) || hasProperty(display, window, XA_WM_CLASS))
            return window;
        Window rootReturn = None;
        Window parent = None;
        Window* children = nullptr;
        unsigned int count = 0;
        if (XQueryTree(display, window, &rootReturn, &parent, &children, &count) == 0)
            return std::nullopt;
        // Only the parent is wanted, but Xlib allocates the child list as well and the caller has
        // to free it.
        if (children != nullptr)
            XFree(children);
        window = parent;
    }
    return std::nullopt;
}

std::optional<Window> activeWindow(X11Connection& connection)
{
    Display* display = connection.display();
    Atom type = None;
    int format = 0;
    unsigned long items = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    std::optional<Window> window;
    if (XGetWindowProperty(display, DefaultRootWindow(display), connection.atom("_NET_ACTIVE_WINDOW"), 0, 1, False,
            XA_WINDOW, &type, &format, &items, &after, &data)
            == Success
        && type == XA_WINDOW && format == 32 && items == 1 && data != nullptr) {
        // Xlib hands over format 32 items as C longs, eight bytes each on 64-bit Linux, so the
        // data is read as a Window and not as a 32-bit integer.
        const Window value = *reinterpret_cast<const Window*>(data);
        if (value != None)
            window = value;
    }
    if (data != nullptr)
        XFree(data);
    return window;
}

// A window without WM_CLIENT_MACHINE is taken to be local; one that names another host gives no
// id, since /proc would describe an unrelated process here.
std::optional<long> processId(X11Connection& connection, Window window)
{
    Display* display = connection.display();
    // A process id names a process on the window's machine only.
    if (auto machine = connection.text(window, XA_WM_CLIENT_MACHINE)) {
        char host[HOST_NAME_MAX + 1] = {};
        // One byte is held back so that the zeroed buffer stays terminated even if the name fills
        // it.
        if (gethostname(host, sizeof host - 1) != 0 || *machine != host)
            return std::nullopt;
    }
    Atom type = None;
    int format = 0;
    unsigned long items = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    std::optional<long> pid;
    if (XGetWindowProperty(display, window, connection.atom("_NET_WM_PID"), 0, 1, False, XA_CARDINAL, &type, &format,
            &items, &after, &data)
            == Success
        && type == XA_CARDINAL && format == 32 && items == 1 && data != nullptr) {
        const long value = *reinterpret_cast<const long*>(data);
        if (value > 0)
            pid = value;
    }
    if (data != nullptr)
        XFree(data);
    return pid;
}

std::string executableOf(long pid)
{
    const std::string link = "/proc/" + std::to_string(pid) + "/exe";
    char target[PATH_MAX] = {};
    // readlink adds no terminator, so the string is built from the returned length. Failure, such
    // as a process that has ended or belongs to another user, gives an empty name.
    const ssize_t length = readlink(link.c_str(), target, sizeof target - 1);
    if (length <= 0)
        return {};
    std::string path(target, static_cast<std::size_t>(length));
    // A program replaced on disk while it runs reads "/usr/bin/xterm (deleted)".
    const std::string deleted = " (deleted)";
    // For that example, 24 characters less the 10 of the suffix leave "/usr/bin/xterm"; the last
    // slash is at index 8, so the result is "xterm".
    if (path.size() > deleted.size() && path.compare(path.size() - deleted.size(), deleted.size(), deleted) == 0)
        path.resize(path.size() - deleted.size());
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

} // namespace

std::optional<WindowIdentity> focusedWindowIdentity(X11Connection& connection)
{
    if (connection.lost())
        return std::nullopt;
    Display* display = connection.display();
    Window focus = None;
    int revertTo = 0;
    XGetInputFocus(display, &focus, &revertTo);
    std::optional<Window> client;
    // None and PointerRoot are special focus values, not windows, and must not be passed to the
    // tree walk.
    if (focus != None && focus != PointerRoot)
        client = clientWindowAbove(connection, focus);
    if (!client) {
        // The active window goes through the same walk, so it too must prove to be a client.
        if (auto active = activeWindow(connection))
            client = clientWindowAbove(connection, *active);
    }
    if (!client) {
        connection.takeErrorCount(); // a window that went away meanwhile is not an error of ours
        return std::nullopt;
    }
    WindowIdentity identity;
    XClassHint hint {};
    // A client found by WM_STATE alone may have no class; both names then stay empty and the
    // program can still be filled in.
    if (XGetClassHint(display, *client, &hint) != 0) {
        identity.instanceName = hint.res_name != nullptr ? hint.res_name : "";
        identity.className = hint.res_class != nullptr ? hint.res_class : "";
        XFree(hint.res_name);
        XFree(hint.res_class);
    }
    if (auto pid = processId(connection, *client))
        identity.executable = executableOf(*pid);
    connection.takeErrorCount();
    return identity;
}

} // namespace sayloft
