#pragma once
// The pictograms of the settings window (its tab icons and the Privacy tab's shield), drawn
// with QPainter so they look the same on every desktop and icon theme. Each is named after the
// symbol it stands for. Main thread only.
#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QString>

namespace sayloft::SettingsSymbols {

// "gearshape", "character.book.closed", "speedometer", "checkmark.seal", "lock.shield",
// "lock.shield.fill"; anything else draws nothing.
QPixmap pixmap(const QString& name, int size, const QColor& color, qreal devicePixelRatio = 1.0);
QIcon icon(const QString& name, const QColor& color);

} // namespace sayloft::SettingsSymbols
