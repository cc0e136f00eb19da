#pragma once
// The tray window's semantic colours, taken from the application's palette at each paint so
// the window follows the desktop's light or dark appearance. Main thread only.
#include <QColor>
#include <QPalette>

namespace sayloft::TrayWindowPalette {

QColor secondary(const QPalette& palette);
QColor tertiary(const QPalette& palette);
QColor accent(const QPalette& palette);
QColor red();
QColor green();
// `color` at the given opacity.
QColor withOpacity(QColor color, double opacity);

} // namespace sayloft::TrayWindowPalette
