/*
 * Turns clicks and key presses into XTest requests on a private display connection, so the server
 * handles them as device input. Calls queue their events and sync; clicks, hovers and taps then
 * run the event loop for the configured pause. The input methods use the display unchecked, so
 * `ok()` has to be true first.
 */
#include "desktop/XInput.h"

#include "TextTarget.h"

#include <QWidget>

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace sayloft::desktoptest {

XInput::XInput() : XInput(Pauses {}) {}

XInput::XInput(Pauses pauses) : display_(XOpenDisplay(nullptr)), pauses_(pauses) {}

XInput::~XInput()
{
    if (display_)
        XCloseDisplay(display_);
}

void XInput::click(QPoint at, unsigned button)
{
    XTestFakeMotionEvent(display_, -1, at.x(), at.y(), CurrentTime);
    XTestFakeButtonEvent(display_, button, True, CurrentTime);
    XTestFakeButtonEvent(display_, button, False, CurrentTime);
    XSync(display_, False);
    pause(pauses_.afterClick);
}

void XInput::hover(QPoint at)
{
    XTestFakeMotionEvent(display_, -1, at.x(), at.y(), CurrentTime);
    XSync(display_, False);
    pause(pauses_.afterClick);
}

void XInput::key(KeySymbol sym, bool down)
{
    // XTest wants a key code, so the symbol is looked up in the current keyboard map.
    XTestFakeKeyEvent(display_, XKeysymToKeycode(display_, sym), down ? True : False, CurrentTime);
    XSync(display_, False);
}

void XInput::tap(KeySymbol sym, bool shift)
{
    if (shift)
        key(XK_Shift_L, true);
    key(sym, true);
    key(sym, false);
    if (shift)
        key(XK_Shift_L, false);
    pause(pauses_.afterTap);
}

void XInput::type(const QString& text)
{
    for (QChar c : text) {
        // A printable ASCII character is its own keysym; Shift when its key gives another one
        // unshifted (a capital, "_" on the minus key).
        const KeySym sym = c.unicode();
        const KeyCode code = XKeysymToKeycode(display_, sym);
        // On a US layout "A" sits on a key that gives "a" unshifted, so Shift is held; "7" gives
        // itself and needs none.
        tap(sym, XkbKeycodeToKeysym(display_, code, 0, 0) != sym);
    }
}

void XInput::pause(double seconds)
{
    if (seconds > 0)
        testing::pumpFor(seconds);
}

QPoint centreOf(const QWidget* widget)
{
    return widget->mapToGlobal(widget->rect().center());
}

} // namespace sayloft::desktoptest
