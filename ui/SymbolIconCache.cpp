/*
 * Draws an icon once for each combination of symbol, size and colour, then returns the stored one.
 */
#include "ui/SymbolIconCache.h"

#include "ui/TraySymbol.h"

namespace sayloft {

QIcon SymbolIconCache::icon(const QString& symbol, int size, const QColor& color)
{
    // The colour includes its alpha, so shades differing only in opacity stay separate.
    const QString key = symbol + QLatin1Char(' ') + QString::number(size) + QLatin1Char(' ') + color.name(QColor::HexArgb);
    auto found = icons_.constFind(key);
    if (found == icons_.constEnd())
        found = icons_.insert(key, TraySymbol::icon(symbol, size, color));
    return *found;
}

} // namespace sayloft
