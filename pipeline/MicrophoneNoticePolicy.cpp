/*
 * Chooses a microphone notice and remembers, as a JSON array of strings in the settings, which
 * ones were shown. noticeFor() only reads that list and claim() adds to it, so a notice that was
 * chosen but never claimed can come up again.
 */
#include "pipeline/MicrophoneNoticePolicy.h"

#include "platform/SettingsFile.h"

#include <QJsonArray>

namespace sayloft {

MicrophoneNoticePolicy::MicrophoneNoticePolicy(SettingsFile* defaults) : defaults_(defaults) {}

std::set<QString> MicrophoneNoticePolicy::shownKeys() const
{
    std::set<QString> keys;
    const auto array = defaults_->arrayValue(QString::fromLatin1(shownKey));
    if (!array)
        return keys;
    for (const auto& value : *array) {
        if (!value.isString())
            return {}; // not an array of strings: as though nothing was shown
        keys.insert(value.toString());
    }
    return keys;
}

std::optional<MicrophoneNotice> MicrophoneNoticePolicy::noticeFor(bool substituted,
    const std::optional<QString>& bypassedName, bool viaBluetooth, const QString& deviceName) const
{
    const auto shown = shownKeys();
    // Substitution wins over Bluetooth, and once shown it ends the search without trying the
    // other. "Buds|substituted" and "Buds|bluetooth" are separate keys.
    if (substituted && bypassedName) {
        const QString key = *bypassedName + QStringLiteral("|substituted");
        if (shown.contains(key))
            return std::nullopt;
        return MicrophoneNotice { key, QStringLiteral("Using this computer's mic \u2014 ") + *bypassedName + QStringLiteral(" wakes slowly") };
    }
    if (viaBluetooth) {
        // Devices reported as "unknown" share one name and therefore one key.
        const QString name = deviceName == QStringLiteral("unknown") ? QStringLiteral("Bluetooth headphones") : deviceName;
        const QString key = name + QStringLiteral("|bluetooth");
        if (shown.contains(key))
            return std::nullopt;
        return MicrophoneNotice { key, name + QStringLiteral(" needs a second \u2014 hold, then speak") };
    }
    return std::nullopt;
}

bool MicrophoneNoticePolicy::claim(const MicrophoneNotice& notice)
{
    // Read afresh, so a second claim of the same key returns false.
    auto keys = shownKeys();
    if (keys.contains(notice.key))
        return false;
    keys.insert(notice.key);
    QJsonArray array;
    for (const auto& k : keys)
        array.append(k);
    defaults_->setArray(QString::fromLatin1(shownKey), array);
    return true;
}

} // namespace sayloft
