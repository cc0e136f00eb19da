/*
 * Works out what a user lost when the settings file could not be read, and words the notification.
 * The answer of isUnreadable, taken before loading, goes into keptAt; the path that returns goes
 * into lostFrom, and both path and result go into body. The kept file is searched as plain text,
 * since it may not parse as JSON.
 */
#include "services/settings/SettingsResetNotice.h"

#include "platform/SettingsFile.h"
#include "services/words/CorrectionsDictionary.h"
#include "services/common/SettingsKeys.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QStringList>

namespace sayloft::SettingsResetNotice {

namespace {

QString keyName(const SettingKey& key)
{
    return QString::fromLatin1(key.name);
}

// The key is named in the file's text, whether or not its value reads.
bool named(const QByteArray& text, const SettingKey& key)
{
    // The quotes keep a name from matching inside a longer key.
    return text.contains("\"" + keyName(key).toLatin1() + "\"");
}

// The count of My Words, read from the text around the stored data even when the file as a
// whole does not read.
std::optional<int> myWordsCount(const QByteArray& text)
{
    static const QRegularExpression stored(QStringLiteral(R"re("correctionsDictionary"\s*:\s*\{\s*"\$data"\s*:\s*"([A-Za-z0-9+/=]*)")re"));
    // Latin-1 turns each byte into one character, so damaged UTF-8 elsewhere in the file cannot
    // disturb the match.
    const QRegularExpressionMatch match = stored.match(QString::fromLatin1(text));
    if (!match.hasMatch())
        return std::nullopt;
    // Stops at a bad character instead of skipping it, so damaged data gives no count rather than
    // a wrong one.
    const auto data = QByteArray::fromBase64Encoding(match.captured(1).toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!data)
        return std::nullopt;
    const auto entries = CorrectionsDictionary::decode(*data);
    if (!entries)
        return std::nullopt;
    return static_cast<int>(entries->size());
}

// Gives "a", "a and b" or "a, b and c"; value(0) turns an empty list into an empty string instead
// of reading past its end.
QString joined(const QStringList& items)
{
    if (items.size() <= 1)
        return items.value(0);
    return items.mid(0, items.size() - 1).join(QStringLiteral(", ")) + QStringLiteral(" and ") + items.last();
}

} // namespace

bool isUnreadable(const QString& settingsPath)
{
    QFile file(settingsPath);
    if (!file.exists())
        return false;
    // A file that exists but cannot be opened counts as unreadable, while a missing one does not.
    if (!file.open(QIODevice::ReadOnly))
        return true;
    const QByteArray bytes = file.readAll();
    if (bytes.trimmed().isEmpty())
        return false;
    QJsonParseError error {};
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    // Valid JSON is not enough: a file holding [1] parses without error but is no object.
    return error.error != QJsonParseError::NoError || !document.isObject();
}

std::optional<QString> keptAt(const QString& settingsPath, bool wasUnreadable)
{
    // Without this check, a file set aside at some earlier launch would be announced again.
    if (!wasUnreadable)
        return std::nullopt;
    const QString aside = settingsPath + SettingsFile::unreadableSuffix();
    if (!QFileInfo::exists(aside))
        return std::nullopt;
    return aside;
}

Lost lostFrom(const QString& keptAt)
{
    Lost lost;
    QFile file(keptAt);
    // If the kept file cannot be opened, nothing is marked as lost and body uses its wording for a
    // full reset, without a list.
    if (!file.open(QIODevice::ReadOnly))
        return lost;
    const QByteArray text = file.readAll();
    // The values that read carried on into the new file (the settings file keeps them).
    const std::optional<QJsonObject> carried = SettingsFile::readableMembers(text);
    // An empty set of carried values counts as a full reset.
    lost.partial = carried && !carried->isEmpty();
    // A key is gone when the old text names it and it did not carry on. If the text names the talk
    // key and the level but only the talk key carried on, only the level is marked; a key that was
    // never stored is not reported.
    const auto gone = [&](const SettingKey& key) { return named(text, key) && !(carried && carried->contains(keyName(key))); };
    lost.talkKey = gone(settingKeys::hotkey);
    lost.level = gone(settingKeys::cleanupLevel);
    lost.myWords = gone(settingKeys::correctionsDictionary);
    if (lost.myWords)
        lost.myWordsCount = myWordsCount(text);
    lost.recentDictations = gone(settingKeys::recentHistory);
    return lost;
}

QString summary(const Lost& lost)
{
    return lost.partial ? QStringLiteral("Some Sayloft settings were reset") : QStringLiteral("Sayloft settings were reset");
}

QString body(const QString& keptAt, const Lost& lost)
{
    QStringList items;
    if (lost.talkKey)
        items << QStringLiteral("your talk key");
    if (lost.level)
        items << QStringLiteral("your cleanup level");
    if (lost.myWords) {
        // An unknown count leaves the number out, which differs from a known count of zero, shown
        // as "(0 words)".
        if (lost.myWordsCount)
            items << (*lost.myWordsCount == 1 ? QStringLiteral("My Words (1 word)")
                                              : QStringLiteral("My Words (%1 words)").arg(*lost.myWordsCount));
        else
            items << QStringLiteral("My Words");
    }
    if (lost.recentDictations)
        items << QStringLiteral("your recent dictations");

    QString text = lost.partial
        ? QStringLiteral("Part of your settings file could not be read. Sayloft kept every setting it could read and reset the rest.")
        : QStringLiteral("Your settings file could not be read, so Sayloft started with its default settings.");
    if (!items.isEmpty())
        text += QStringLiteral(" Reset: %1.").arg(joined(items));
    // The file is said to "still hold them" only when a list came before. The path is filled into
    // this piece before it is appended, so percent signs in the text so far are not taken for
    // placeholders.
    text += items.isEmpty() ? QStringLiteral(" The unreadable file was kept at %1.").arg(keptAt)
                            : QStringLiteral(" The unreadable file, kept at %1, still holds them.").arg(keptAt);
    return text;
}

QString restoredSummary()
{
    return QStringLiteral("Sayloft restored its settings");
}

QString restoredBody(const QString& keptAt)
{
    return QStringLiteral("Your settings file could not be read, so Sayloft restored it from the settings it had. "
                          "The unreadable file was kept at %1.")
        .arg(keptAt);
}

} // namespace sayloft::SettingsResetNotice
