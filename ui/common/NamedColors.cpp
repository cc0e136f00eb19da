/*
 * Chooses between a colour's two variants by comparing the lightness of the palette's window
 * background and text at each call; nothing is cached.
 */
#include "ui/common/NamedColors.h"

#include <QGuiApplication>
#include <QPalette>

namespace sayloft {

QColor NamedColor::variant(bool darkAppearance) const
{
    const double* rgb = darkAppearance ? dark : light;
    return QColor::fromRgbF(static_cast<float>(rgb[0]), static_cast<float>(rgb[1]), static_cast<float>(rgb[2]), 1.0f);
}

QColor NamedColor::resolve() const
{
    return variant(NamedColors::isDarkAppearance());
}

bool NamedColors::isDarkAppearance()
{
    // Without a GUI application there is no palette to ask, so light is assumed; equal lightness
    // also counts as light.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr)
        return false;
    const QPalette palette = QGuiApplication::palette();
    return palette.color(QPalette::Window).lightness() < palette.color(QPalette::WindowText).lightness();
}

} // namespace sayloft
