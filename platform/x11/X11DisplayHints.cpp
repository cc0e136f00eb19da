/*
 * Answers two questions about the desktop by asking the X server who owns a per-screen selection:
 * a compositing manager, or an XSETTINGS manager whose settings blob is then copied out. Both
 * queries go through connection() first, so a missing or lost connection yields false or nothing.
 * Both clear the connection's error count before returning a result obtained from the server.
 */
#include "platform/x11/X11DisplayHints.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <string>

namespace sayloft {
namespace {

// XGetWindowProperty counts its length in 32-bit units, so this allows 65536 * 4 = 262144 bytes.
constexpr long maxPropertyWords = 64 * 1024; // XSETTINGS blobs are a few KiB

// Manager selections are named per screen: on screen 0 the prefix "_NET_WM_CM_S" becomes
// "_NET_WM_CM_S0".
std::string screenAtom(const char* prefix, Display* display)
{
    return prefix + std::to_string(DefaultScreen(display));
}

} // namespace

std::unique_ptr<DisplayHints> openDisplayHints()
{
    auto connection = X11Connection::open();
    if (!connection)
        return nullptr;
    return std::make_unique<X11DisplayHints>(std::move(connection));
}

X11DisplayHints::X11DisplayHints(std::unique_ptr<X11Connection> connection) : x11_(std::move(connection)) {}

X11Connection* X11DisplayHints::connection()
{
    return x11_ && !x11_->lost() ? x11_.get() : nullptr;
}

bool X11DisplayHints::compositing()
{
    X11Connection* x = connection();
    if (!x)
        return false;
    const auto selection = x->atom(screenAtom("_NET_WM_CM_S", x->display()).c_str());
    const bool owned = XGetSelectionOwner(x->display(), selection) != 0;
    x->takeErrorCount();
    return owned;
}

std::optional<std::vector<unsigned char>> X11DisplayHints::xsettings()
{
    X11Connection* x = connection();
    if (!x)
        return std::nullopt;
    Display* display = x->display();
    const auto selection = x->atom(screenAtom("_XSETTINGS_S", display).c_str());
    const Window owner = XGetSelectionOwner(display, selection);
    if (owner == 0)
        return std::nullopt;
    const auto property = x->atom("_XSETTINGS_SETTINGS");
    Atom type = 0;
    int format = 0;
    unsigned long items = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    // The owner may be gone by now: the error is collected by the connection.
    const int result = XGetWindowProperty(display, owner, property, 0, maxPropertyWords, False, property,
        &type, &format, &items, &after, &data);
    std::optional<std::vector<unsigned char>> blob;
    // With format 8 an item is one byte, so items is the blob's length. An empty property gives an
    // empty vector rather than nothing.
    if (result == Success && data != nullptr && format == 8)
        blob.emplace(data, data + items);
    if (data != nullptr)
        XFree(data);
    x->takeErrorCount();
    return blob;
}

} // namespace sayloft
