/*
 * Thins the palette's text colour for the weaker text shades and takes the accent from its
 * highlight, while red and green come from fixed system colours.
 */
#include "ui/common/TrayWindowPalette.h"

#include "ui/common/NamedColors.h"
#include "ui/common/SystemColors.h"

namespace sayloft::TrayWindowPalette {

QColor secondary(const QPalette& palette)
{
    return withOpacity(palette.color(QPalette::WindowText), 0.62);
}

QColor tertiary(const QPalette& palette)
{
    return withOpacity(palette.color(QPalette::WindowText), 0.42);
}

QColor accent(const QPalette& palette)
{
    return palette.color(QPalette::Highlight);
}

QColor red()
{
    return SystemColors::red.resolve();
}

QColor green()
{
    // A factor of 100 leaves the dark variant as it is; 125 divides the light variant's brightness
    // by 1.25.
    return SystemColors::green.variant(NamedColors::isDarkAppearance()).darker(NamedColors::isDarkAppearance() ? 100 : 125);
}

QColor withOpacity(QColor color, double opacity)
{
    // Multiplies the alpha the colour already has: 0.5 at opacity 0.62 becomes 0.31.
    color.setAlphaF(static_cast<float>(color.alphaF() * opacity));
    return color;
}

} // namespace sayloft::TrayWindowPalette
