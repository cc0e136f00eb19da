#pragma once
// Where a window opens: centred on the screen that has the pointer (the one the user looks
// at), inside that screen's available area, so no panel covers its title bar. Before the
// window manager has framed a window its frame is not known: a title bar's height is allowed
// for. Main thread only.
#include <QPoint>
#include <QRect>
#include <QSize>

class QScreen;
class QWidget;

namespace sayloft::WindowPlacement {

// Room kept for the title bar of a window not framed yet.
inline constexpr int titleBarAllowance = 32;

// The frame's top-left that centres a frame of `frame` size in `available`, kept inside it
// (a frame larger than the area starts at its top-left).
QPoint centred(QSize frame, QRect available);

// The screen under the pointer; the primary screen when none is.
QScreen* screenWithPointer();

// Moves the top-level `window` so that its frame is centred in the available area of the
// screen with the pointer.
void centreOnPointerScreen(QWidget* window);

} // namespace sayloft::WindowPlacement
