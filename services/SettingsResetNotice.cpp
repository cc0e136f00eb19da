/*
 * Judges the settings file before it is loaded and looks for the set-aside copy afterwards, so the
 * caller has to carry the first answer across the load.
 */
#include "services/SettingsResetNotice.h"

#include "platform/SettingsFile.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>

namespace sayloft::SettingsResetNotice {

bool isUnreadable(const QString& settingsPath)
{
    QFile file(settingsPath);
    if (!file.exists())
        return false;
    // A file that exists but cannot be opened, for instance for lack of permission, counts as
    // unreadable.
    if (!file.open(QIODevice::ReadOnly))
        return true;
    const QByteArray bytes = file.readAll();
    if (bytes.trimmed().isEmpty())
        return false;
    QJsonParseError error {};
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    // A top-level array parses without an error, so the object test is what rejects it.
    return error.error != QJsonParseError::NoError || !document.isObject();
}

QString body(const QString& keptAt)
{
    return QStringLiteral("Your settings file could not be read, so Sayloft started with its default settings. "
                          "The unreadable file was kept at %1.").arg(keptAt);
}

std::optional<QString> keptAt(const QString& settingsPath, bool wasUnreadable)
{
    if (!wasUnreadable)
        return std::nullopt;
    const QString aside = settingsPath + SettingsFile::unreadableSuffix();
    if (!QFileInfo::exists(aside))
        return std::nullopt;
    return aside;
}

} // namespace sayloft::SettingsResetNotice
