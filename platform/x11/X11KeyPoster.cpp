/*
 * Sends a paste keystroke to whichever window has the focus, by faking key events through XTest.
 * The methods share one lazily opened connection, fetched anew by each call through connection(),
 * which replaces it once lost. The keystroke is picked from the focused window's identity and
 * handed back to the caller, who passes it to postPaste; modifiersHeld tells whether the user's
 * own modifiers are down, as these would combine with the faked keys.
 */
#include "platform/x11/X11KeyPoster.h"

#include "platform/base/Log.h"
#include "platform/x11/X11FocusedWindow.h"

#include <QGuiApplication>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <algorithm>
#include <string>
#include <vector>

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
    // Destroys the lost connection, so a pointer from an earlier call must not be kept across
    // calls.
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
    // Stored only once XTest has answered; on the earlier return the local owner closes the new
    // connection.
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
    // The map holds eight modifiers with max_keypermod key codes each, unused slots being 0.
    for (int i = 0; i < 8 * map->max_keypermod && !held; ++i) {
        const KeyCode code = map->modifiermap[i];
        // The keymap has one bit per key code: code 37 is bit 5 of keys[4].
        if (code != 0 && (keys[code / 8] & (1 << (code % 8))) != 0)
            held = true;
    }
    XFreeModifiermap(map);
    return held && !x->lost();
}

PasteKeystroke X11KeyPoster::focusedPasteKeystroke()
{
    X11Connection* x = connection();
    if (x == nullptr)
        return PasteKeystroke::controlV;
    const auto window = focusedWindowIdentity(*x);
    // Control+V is the fallback when no focused client can be identified.
    const PasteKeystroke keystroke = window ? pasteKeystrokeFor(*window) : PasteKeystroke::controlV;
    if (window) {
        applog::debug("paste keystroke " + std::string(keystrokeName(keystroke)) + " for window class "
            + window->instanceName + "/" + window->className + " program " + window->executable);
    }
    return keystroke;
}

int X11KeyPoster::postPaste(PasteKeystroke keystroke)
{
    X11Connection* x = connection();
    if (x == nullptr)
        return 0;
    Display* display = x->display();
    std::vector<KeyCode> modifiers;
    KeyCode key = 0;
    switch (keystroke) {
    case PasteKeystroke::controlV:
    case PasteKeystroke::controlShiftV:
        modifiers.push_back(XKeysymToKeycode(display, XK_Control_L));
        if (keystroke == PasteKeystroke::controlShiftV)
            modifiers.push_back(XKeysymToKeycode(display, XK_Shift_L));
        key = XKeysymToKeycode(display, XK_v);
        // Tries the capital keysym for mappings that carry no lowercase v.
        if (key == 0)
            key = XKeysymToKeycode(display, XK_V);
        break;
    case PasteKeystroke::shiftInsert:
        modifiers.push_back(XKeysymToKeycode(display, XK_Shift_L));
        key = XKeysymToKeycode(display, XK_Insert);
        break;
    }
    // A keysym without a key maps to code 0. Giving up before the first event means no modifier is
    // left pressed.
    if (key == 0 || std::find(modifiers.begin(), modifiers.end(), KeyCode(0)) != modifiers.end())
        return 0;
    for (const KeyCode modifier : modifiers)
        XTestFakeKeyEvent(display, modifier, True, CurrentTime);
    int sent = 0;
    sent += XTestFakeKeyEvent(display, key, True, CurrentTime) ? 1 : 0;
    sent += XTestFakeKeyEvent(display, key, False, CurrentTime) ? 1 : 0;
    // Releases in reverse order: Control, Shift, V down, then V, Shift, Control up.
    for (auto it = modifiers.rbegin(); it != modifiers.rend(); ++it)
        XTestFakeKeyEvent(display, *it, False, CurrentTime);
    // The fake events are only queued until this sync, which sends them and collects their errors.
    // Success normally returns 2, the key's press and release; modifiers are not counted.
    if (!x->syncSucceeded())
        return 0;
    return sent;
}

} // namespace sayloft
