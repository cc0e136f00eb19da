/*
 * Works out the window's top-left corner from the icon's position, then limits it to the work
 * area.
 */
#include "ui/tray/TrayPlacement.h"

#include <algorithm>

namespace sayloft::TrayPlacement {

QPoint topLeft(QSize window, QRect icon, QRect workArea)
{
    // A window larger than the work area makes `high` less than `low`, which std::clamp does not
    // allow; the left or top edge wins then.
    auto clampInto = [](int value, int low, int high) { return high < low ? low : std::clamp(value, low, high); };
    // QRect::right() is the last pixel inside, hence the + 1: a 1920-wide area from 0 and a
    // 400-wide window give 1520.
    const int maxX = workArea.right() + 1 - window.width();
    const int maxY = workArea.bottom() + 1 - window.height();
    if (!icon.isValid() || icon.isEmpty())
        return { clampInto(maxX - gap, workArea.left(), maxX), workArea.top() + gap };
    const int x = clampInto(icon.center().x() - window.width() / 2, workArea.left(), maxX);
    const bool below = icon.center().y() < workArea.center().y();
    const int y = below ? icon.bottom() + 1 + gap : icon.top() - gap - window.height();
    return { x, clampInto(y, workArea.top(), maxY) };
}

} // namespace sayloft::TrayPlacement
