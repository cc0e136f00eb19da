#include "platform/x11/X11KeyPoster.h"

#include <QGuiApplication>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace sayloft {

X11KeyPoster& X11KeyPoster::shared()
{
    static auto* poster = new X11KeyPoster; // kept until exit, with its connection
    return *poster;
}

X11Connection* X11KeyPoster::connection()
{
    if (connection_ && !connection_->lost())
        return connection_.get();
    connection_.reset();
    // A Wayland session may run an X server for older programs, but keys posted there
    // reach only those programs: posting counts as impossible.
    if (QGuiApplication::instance() != nullptr && QGuiApplication::platformName() != QLatin1String("xcb"))
        return nullptr;
    auto connection = X11Connection::open();
    if (!connection)
        return nullptr;
    int eventBase = 0;
    int errorBase = 0;
    int major = 0;
    int minor = 0;
    if (!XTestQueryExtension(connection->display(), &eventBase, &errorBase, &major, &minor))
        return nullptr;
    connection_ = std::move(connection);
    return connection_.get();
}

bool X11KeyPoster::isAvailable()
{
    return connection() != nullptr;
}

bool X11KeyPoster::modifiersHeld()
{
    X11Connection* x = connection();
    if (x == nullptr)
        return false;
    Display* display = x->display();
    char keys[32] = {};
    XQueryKeymap(display, keys);
    XModifierKeymap* map = XGetModifierMapping(display);
    if (map == nullptr)
        return false;
    bool held = false;
    for (int i = 0; i < 8 * map->max_keypermod && !held; ++i) {
        const KeyCode code = map->modifiermap[i];
        if (code != 0 && (keys[code / 8] & (1 << (code % 8))) != 0)
            held = true;
    }
    XFreeModifiermap(map);
    return held && !x->lost();
}

int X11KeyPoster::postPaste()
{
    X11Connection* x = connection();
    if (x == nullptr)
        return 0;
    Display* display = x->display();
    const KeyCode control = XKeysymToKeycode(display, XK_Control_L);
    KeyCode v = XKeysymToKeycode(display, XK_v);
    if (v == 0)
        v = XKeysymToKeycode(display, XK_V);
    if (control == 0 || v == 0)
        return 0;
    XTestFakeKeyEvent(display, control, True, CurrentTime);
    int sent = 0;
    sent += XTestFakeKeyEvent(display, v, True, CurrentTime) ? 1 : 0;
    sent += XTestFakeKeyEvent(display, v, False, CurrentTime) ? 1 : 0;
    XTestFakeKeyEvent(display, control, False, CurrentTime);
    if (!x->syncSucceeded())
        return 0;
    return sent;
}

} // namespace sayloft
