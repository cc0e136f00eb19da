/*
 * Turns a microphone choice into a stored string and back, picks the actual source for it from the
 * inputs at hand, and keeps start-up times per device as JSON. load goes through fromStorageString
 * and falls back to an older key; resolvedDeviceID matches a choice against the list its caller
 * passes in. The history is separate from the choice: record adds times, expectedMilliseconds
 * reads them, and encoded and decode convert them to and from their stored form.
 */
#include "services/common/MicrophoneSelection.h"

#include "platform/SettingsFile.h"
#include "services/common/SettingsKeys.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cmath>

namespace sayloft {

namespace {
const QString kBuiltInString = QStringLiteral("built-in");
const QString kSystemString = QStringLiteral("system");
const QString kDevicePrefix = QStringLiteral("device:");
} // namespace

std::optional<MicrophoneSelection> MicrophoneSelection::fromStorageString(const QString& text)
{
    if (text == kBuiltInString)
        return builtIn();
    if (text == kSystemString)
        return systemDefault();
    // A bare "device:" is rejected, so a device choice read from storage has a non-empty
    // identifier.
    if (!text.startsWith(kDevicePrefix) || text.size() <= kDevicePrefix.size())
        return std::nullopt;
    return device(text.mid(kDevicePrefix.size()));
}

QString MicrophoneSelection::storageString() const
{
    switch (kind_) {
    case Kind::builtIn:
        return kBuiltInString;
    case Kind::systemDefault:
        return kSystemString;
    case Kind::device:
        return kDevicePrefix + deviceID_;
    }
    return kBuiltInString;
}

MicrophoneSelection MicrophoneSelection::load(const SettingsFile& defaults)
{
    if (auto stored = defaults.stringValue(QString::fromLatin1(settingKeys::microphoneSelection.name))) {
        // An unknown string does not end the lookup; the older key is still consulted below.
        if (auto selection = fromStorageString(*stored))
            return *selection;
    }
    // A string "false" or a number is not the older Bool and leaves the default.
    if (auto preferBuiltIn = defaults.boolValue(QString::fromLatin1(settingKeys::preferBuiltInMic.name))) {
        if (!*preferBuiltIn)
            return systemDefault();
    }
    return builtIn();
}

std::optional<QString> MicrophoneSelection::resolvedDeviceID(const std::vector<MicrophoneInput>& inputs,
                                                             const std::optional<QString>& systemDefaultID) const
{
    auto hasID = [&](const QString& id) {
        return std::any_of(inputs.begin(), inputs.end(), [&](const MicrophoneInput& input) { return input.id == id; });
    };
    switch (kind_) {
    case Kind::device:
        if (hasID(deviceID_))
            return deviceID_;
        return std::nullopt;
    case Kind::systemDefault:
        // The default is used only if it is also in inputs, so the caller never gets an identifier
        // missing from its own list.
        if (systemDefaultID && hasID(*systemDefaultID))
            return *systemDefaultID;
        return std::nullopt;
    // Tries the first input marked built-in, then a listed system default, then the first input.
    // With inputs usb and bt, neither built-in, a default of bt gives bt and no default gives usb.
    case Kind::builtIn:
        for (const auto& input : inputs) {
            if (input.isBuiltIn)
                return input.id;
        }
        if (systemDefaultID && hasID(*systemDefaultID))
            return *systemDefaultID;
        if (!inputs.empty())
            return inputs.front().id;
        return std::nullopt;
    }
    return std::nullopt;
}

void MicrophoneStartupHistory::record(int milliseconds, const QString& key)
{
    if (key.isEmpty() || milliseconds < 0 || milliseconds > kMaxMilliseconds)
        return;
    auto& times = samples[key];
    times.push_back(milliseconds);
    // Drops the oldest times from the front until five remain. A decoded list may be longer: eight
    // times plus this one make nine, and four are erased.
    if (times.size() > static_cast<size_t>(kMaxSamplesPerDevice))
        times.erase(times.begin(), times.end() - kMaxSamplesPerDevice);
}

std::optional<int> MicrophoneStartupHistory::expectedMilliseconds(const std::optional<QString>& key) const
{
    if (!key)
        return std::nullopt;
    auto found = samples.find(*key);
    if (found == samples.end() || found->second.empty())
        return std::nullopt;
    // Sorts a copy, since the stored order is by age and record relies on it. Times 412, 380, 455
    // and 500 sort to 380, 412, 455, 500, and index 4 / 2 = 2 gives 455.
    std::vector<int> sorted = found->second;
    std::sort(sorted.begin(), sorted.end());
    return sorted[sorted.size() / 2];
}

QByteArray MicrophoneStartupHistory::encoded() const
{
    QJsonObject perDevice;
    for (const auto& [key, times] : samples) {
        QJsonArray array;
        for (int ms : times)
            array.append(ms);
        perDevice.insert(key, array);
    }
    QJsonObject root;
    root.insert(QStringLiteral("samples"), perDevice);
    return QJsonDocument(root).toJson(QJsonDocument::Compact);
}

// All or nothing: one device whose value is not an array, or one bad time, discards the whole
// history.
std::optional<MicrophoneStartupHistory> MicrophoneStartupHistory::decode(const QByteArray& json)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonValue samplesValue = document.object().value(QStringLiteral("samples"));
    if (!samplesValue.isObject())
        return std::nullopt;

    MicrophoneStartupHistory history;
    const QJsonObject perDevice = samplesValue.toObject();
    for (auto it = perDevice.begin(); it != perDevice.end(); ++it) {
        if (!it.value().isArray())
            return std::nullopt;
        std::vector<int> times;
        for (const QJsonValue& value : it.value().toArray()) {
            // Integers only, as a strict decoder of Int would require; 1.5 or "412" fail.
            if (!value.isDouble())
                return std::nullopt;
            const double number = value.toDouble();
            // The range is checked before the cast, because converting a double outside the range
            // of int is undefined behaviour.
            if (!std::isfinite(number) || number != std::trunc(number) || number < -2147483648.0 || number > 2147483647.0)
                return std::nullopt;
            times.push_back(static_cast<int>(number));
        }
        history.samples.emplace(it.key(), std::move(times));
    }
    return history;
}

} // namespace sayloft
