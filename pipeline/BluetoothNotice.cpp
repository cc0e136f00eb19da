// The one-time notice after a dictation recorded through a slow Bluetooth microphone, or
// through the built-in microphone in place of one.
#include "pipeline/DictationController.h"

#include "platform/SettingsFile.h"

#include <QJsonArray>

namespace sayloft {

// Reads the stored keys afresh on each call; a missing setting gives an empty set.
std::set<QString> DictationController::shownBluetoothNotices() const
{
    std::set<QString> keys;
    const auto array = services_.defaults->arrayValue(QString::fromLatin1(bluetoothNoticeKey));
    if (!array)
        return keys;
    for (const auto& value : *array) {
        if (!value.isString())
            return {}; // not an array of strings: as though nothing was shown
        keys.insert(value.toString());
    }
    return keys;
}

// Picks at most one notice and records nothing, so asking twice gives the same answer until the
// key is marked as shown. Substitution is decided first: once its notice was shown the result is
// nothing, even if viaBluetooth is also true. The suffix keeps the two notices for one device name
// apart.
std::optional<DictationController::Notice> DictationController::bluetoothNotice(bool substituted,
    const std::optional<QString>& bypassedName, bool viaBluetooth, const QString& deviceName) const
{
    const auto shown = shownBluetoothNotices();
    if (substituted && bypassedName) {
        const QString key = *bypassedName + QStringLiteral("|substituted");
        if (shown.contains(key))
            return std::nullopt;
        return Notice { key, QStringLiteral("Using this computer's mic \u2014 ") + *bypassedName + QStringLiteral(" wakes slowly") };
    }
    if (viaBluetooth) {
        // Devices reported as unknown share one key, so together they get this notice once.
        const QString name = deviceName == QStringLiteral("unknown") ? QStringLiteral("Bluetooth headphones") : deviceName;
        const QString key = name + QStringLiteral("|bluetooth");
        if (shown.contains(key))
            return std::nullopt;
        return Notice { key, name + QStringLiteral(" needs a second \u2014 hold, then speak") };
    }
    return std::nullopt;
}

bool DictationController::showBluetoothNoticeIfNeeded(const Notice& notice)
{
    // The notice may have been built before a wait, as in delayedNoticeTask, and one with the same
    // key shown since.
    if (shownBluetoothNotices().contains(notice.key))
        return false;
    markBluetoothNoticeShown(notice.key);
    flash(notice.text, 6);
    return true;
}

void DictationController::markBluetoothNoticeShown(const QString& key)
{
    // The whole array is rewritten; a stored array with a non-string in it reads as empty and is
    // replaced by the new key alone.
    auto keys = shownBluetoothNotices();
    keys.insert(key);
    QJsonArray array;
    for (const auto& k : keys)
        array.append(k);
    services_.defaults->setArray(QString::fromLatin1(bluetoothNoticeKey), array);
}

QCoro::Task<void> DictationController::delayedNoticeTask(int epoch, QString messageText, Notice notice)
{
    co_await sleepFor(8);
    // The state is tested after the wait, since another message may have come up during it.
    if (flashEpoch_ == epoch && (status_.is(DictationStatus::Kind::idle) || status_.isMessage(messageText)))
        showBluetoothNoticeIfNeeded(notice);
}

} // namespace sayloft
