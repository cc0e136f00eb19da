#pragma once
// Where the tray window opens: next to the tray icon, below it when the icon sits in the upper
// half of the screen's work area and above it otherwise, centred on the icon and kept inside
// the work area. Pure function; any thread.
#include <QPoint>
#include <QRect>
#include <QSize>

namespace sayloft::TrayPlacement {

// The gap between the icon and the window.
inline constexpr int gap = 4;

// `icon` empty (the tray host does not say where the icon is): the work area's top-right corner.
QPoint topLeft(QSize window, QRect icon, QRect workArea);

} // namespace sayloft::TrayPlacement
