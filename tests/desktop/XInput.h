#pragma once
// Pointer clicks and key presses through the X server's XTest extension, as a person gives
// them, on an X connection of its own. Each event is sent and synced before the call returns;
// the pause after a click or a tap runs this thread's event loop, so windows of this process
// take the event in. Test thread only.
#include <QPoint>
#include <QString>

// Xlib's own declaration, without its macros (None, Bool, KeyPress...) that clash with Qt.
typedef struct _XDisplay Display;

class QWidget;

namespace sayloft::desktoptest {

using KeySymbol = unsigned long; // Xlib's KeySym: the XK_ names of <X11/keysym.h>

class XInput {
public:
    // Seconds of event loop after each click and each tap: how long the window under test
    // needs before the next event. Each test keeps the pauses it was written for.
    struct Pauses {
        double afterClick = 0;
        double afterTap = 0;
    };

    XInput(); // no pauses
    explicit XInput(Pauses pauses);
    ~XInput();
    XInput(const XInput&) = delete;
    XInput& operator=(const XInput&) = delete;

    // False when no display could be opened.
    bool ok() const { return display_ != nullptr; }

    // Moves the pointer to `at` (global coordinates) and clicks `button` (1 left, 3 right).
    void click(QPoint at, unsigned button = 1);
    // Moves the pointer to `at` and leaves it there, as a person does to see a tooltip (a click
    // would keep the tooltip away).
    void hover(QPoint at);
    void key(KeySymbol sym, bool down);
    // Down and up, with left Shift held around it when `shift`.
    void tap(KeySymbol sym, bool shift = false);
    // One tap a character of printable ASCII (words, paths), with Shift where the keyboard needs it.
    void type(const QString& text);

private:
    void pause(double seconds);

    Display* display_;
    Pauses pauses_;
};

// Where a click on the middle of `widget` lands, in global coordinates.
QPoint centreOf(const QWidget* widget);

} // namespace sayloft::desktoptest
