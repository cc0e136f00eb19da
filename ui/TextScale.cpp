#include "ui/TextScale.h"

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>
#include <cmath>

namespace sayloft::TextScale {

double factor()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return 1.0;
    // Text scaling shows up as the screen's logical (font) resolution.
    const double dpi = screen->logicalDotsPerInchY();
    return std::isfinite(dpi) ? std::clamp(dpi / 96.0, 1.0, 3.0) : 1.0;
}

int scaled(int width)
{
    return int(std::lround(width * factor()));
}

} // namespace sayloft::TextScale
