#pragma once
// The launch and relaunch flags kept in the settings file under "ZNQ.". Whatever thread
// uses the settings file given.
#include "platform/SettingsFile.h"
#include "services/common/SettingsKeys.h"

namespace sayloft::LaunchKeys {

// The stored names, as the launch code spells them.
inline constexpr const char* resumeOnboarding = settingKeys::resumeOnboarding.name;
inline constexpr const char* talkKeyListeningConfirmed = settingKeys::talkKeyListeningConfirmed.name;
inline constexpr const char* relaunchCount = settingKeys::relaunchCount.name;
inline constexpr const char* lastRelaunchEpoch = settingKeys::lastRelaunchEpoch.name;

inline bool isTalkKeyListeningConfirmed(const SettingsFile& defaults)
{
    return defaults.boolValue(talkKeyListeningConfirmed).value_or(settingKeys::talkKeyListeningConfirmed.defaultBool());
}

// Sets the confirmation when it is not yet set.
inline void confirmTalkKeyListening(SettingsFile& defaults)
{
    if (!isTalkKeyListeningConfirmed(defaults))
        defaults.setBool(talkKeyListeningConfirmed, true);
}

} // namespace sayloft::LaunchKeys
