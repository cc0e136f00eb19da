/*
 * Looks an icon up by a text key and runs the drawing function only on a miss; entries stay as
 * long as the cache object does.
 */
#include "ui/common/SymbolIconCache.h"

#include "ui/common/TraySymbol.h"

namespace sayloft {

QIcon SymbolIconCache::icon(const QString& symbol, int size, const QColor& color)
{
    // The colour is written with its alpha, so two colours that differ only in opacity get
    // separate icons.
    const QString key = symbol + QLatin1Char(' ') + QString::number(size) + QLatin1Char(' ') + color.name(QColor::HexArgb);
    return icon(key, [&] { return TraySymbol::icon(symbol, size, color); });
}

QIcon SymbolIconCache::icon(const QString& key, const std::function<QIcon()>& draw)
{
    auto found = icons_.constFind(key);
    if (found == icons_.constEnd())
        found = icons_.insert(key, draw());
    return *found;
}

} // namespace sayloft
