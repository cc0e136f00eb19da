#pragma once
// The launch and relaunch flags kept in the settings file under "ZNQ.". Whatever thread
// uses the settings file given.
#include "platform/SettingsFile.h"

namespace sayloft::LaunchKeys {

inline constexpr const char* resumeOnboarding = "ZNQ.resumeOnboarding";
inline constexpr const char* talkKeyListeningConfirmed = "ZNQ.inputMonitoringConfirmed";
inline constexpr const char* relaunchCount = "ZNQ.relaunchCount";
inline constexpr const char* lastRelaunchEpoch = "ZNQ.lastRelaunchEpoch";

inline bool isTalkKeyListeningConfirmed(const SettingsFile& defaults)
{
    return defaults.boolValue(talkKeyListeningConfirmed).value_or(false);
}

// Sets the confirmation when it is not yet set.
inline void confirmTalkKeyListening(SettingsFile& defaults)
{
    if (!isTalkKeyListeningConfirmed(defaults))
        defaults.setBool(talkKeyListeningConfirmed, true);
}

} // namespace sayloft::LaunchKeys
