#pragma once
// Which one-time notice follows a dictation recorded through a slow Bluetooth microphone, or
// through the built-in microphone in place of one, and which notices were already shown (kept
// in the settings file, so each shows once per device and kind). Main thread only.
#include "pipeline/MicrophoneNotice.h"
#include "services/common/SettingsKeys.h"

#include <optional>
#include <set>

namespace sayloft {

class SettingsFile;

class MicrophoneNoticePolicy {
public:
    // The settings key holding the keys of the notices already shown.
    static constexpr const char* shownKey = settingKeys::bluetoothNoticeShownFor.name;

    // `defaults` holds the shown keys and outlives the policy.
    explicit MicrophoneNoticePolicy(SettingsFile* defaults);

    // The notice a recording calls for, none when it needs none or it was already shown.
    std::optional<MicrophoneNotice> noticeFor(bool substituted, const std::optional<QString>& bypassedName,
        bool viaBluetooth, const QString& deviceName) const;
    // Marks the notice shown; false, marking nothing, when it was shown before.
    bool claim(const MicrophoneNotice& notice);

private:
    std::set<QString> shownKeys() const;

    SettingsFile* defaults_;
};

} // namespace sayloft
