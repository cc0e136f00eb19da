#pragma once
// The launch and relaunch flags kept in the user defaults under "ZNQ.".
#include "platform/SettingsFile.h"

namespace sayloft::LaunchKeys {

inline constexpr const char* resumeOnboarding = "ZNQ.resumeOnboarding";
inline constexpr const char* talkKeyListeningConfirmed = "ZNQ.inputMonitoringConfirmed";
inline constexpr const char* relaunchCount = "ZNQ.relaunchCount";
inline constexpr const char* lastRelaunchEpoch = "ZNQ.lastRelaunchEpoch";

inline bool isTalkKeyListeningConfirmed()
{
    return SettingsFile::standard().boolValue(talkKeyListeningConfirmed).value_or(false);
}

// Sets the confirmation when it is not yet set.
inline void confirmTalkKeyListening()
{
    if (!isTalkKeyListeningConfirmed())
        SettingsFile::standard().setBool(talkKeyListeningConfirmed, true);
}

} // namespace sayloft::LaunchKeys
