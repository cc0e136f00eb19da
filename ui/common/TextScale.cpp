#include "ui/common/TextScale.h"

#include <QFont>
#include <QGuiApplication>
#include <QScreen>

#include <algorithm>
#include <cmath>

namespace sayloft::TextScale {

namespace {

// The standard text: 9 points at 96 dots per inch.
constexpr double standardPixels = 12.0;

} // namespace

double factor()
{
    // A larger desktop font, or a higher font resolution, makes the application's font larger.
    const QFont font = QGuiApplication::font();
    const QScreen* screen = QGuiApplication::primaryScreen();
    const double dpi = screen ? screen->logicalDotsPerInchY() : 96.0;
    const double pixels = font.pixelSize() > 0 ? font.pixelSize() : font.pointSizeF() * dpi / 72.0;
    return std::isfinite(pixels) && pixels > 0 ? std::clamp(pixels / standardPixels, 1.0, 3.0) : 1.0;
}

int scaled(int width)
{
    return int(std::lround(width * factor()));
}

} // namespace sayloft::TextScale
