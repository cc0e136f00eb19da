#pragma once
// Symbols drawn as icons once per symbol, size and colour, and the same icon handed out after.
// The tray host scales the icon for its panel, and Qt keeps each scaled copy in its pixmap cache
// under the image's identity: an image drawn afresh at every status change added new entries
// there at every dictation (about 6 KB each, kept until the cache's 10 MB are full). Main thread only.
#include <QColor>
#include <QHash>
#include <QIcon>
#include <QString>

#include <functional>

namespace sayloft {

class SymbolIconCache {
public:
    QIcon icon(const QString& symbol, int size, const QColor& color);
    // Any other drawing, under a key that names everything the drawing depends on.
    QIcon icon(const QString& key, const std::function<QIcon()>& draw);

private:
    QHash<QString, QIcon> icons_;
};

} // namespace sayloft
