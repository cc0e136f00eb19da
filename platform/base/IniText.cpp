/*
 * Picks one group's key-value pairs out of INI-style text in a single pass over its lines.
 */
#include "platform/base/IniText.h"

#include <QStringList>

namespace sayloft::ini {

std::vector<std::pair<QString, QString>> groupEntries(const QString& text, const QString& group)
{
    const QString header = QLatin1Char('[') + group + QLatin1Char(']');
    std::vector<std::pair<QString, QString>> entries;
    bool inGroup = false;
    for (const QString& raw : text.split(QLatin1Char('\n'))) {
        const QString line = raw.trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            // The whole trimmed line must match, case included; a group that appears twice
            // contributes the entries of both places.
            inGroup = line == header;
            continue;
        }
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (!inGroup || equals < 0)
            continue;
        // "Exec=a=b" gives "Exec" and "a=b"; "=x" gives an empty key.
        entries.emplace_back(line.left(equals).trimmed(), line.mid(equals + 1).trimmed());
    }
    return entries;
}

} // namespace sayloft::ini
