#pragma once
// The launch and relaunch flags kept in the user defaults under "ZNQ.".
#include "platform/UserDefaults.h"

namespace sayloft::LaunchKeys {

inline constexpr const char* resumeOnboarding = "ZNQ.resumeOnboarding";
inline constexpr const char* inputMonitoringConfirmed = "ZNQ.inputMonitoringConfirmed";
inline constexpr const char* relaunchCount = "ZNQ.relaunchCount";
inline constexpr const char* lastRelaunchEpoch = "ZNQ.lastRelaunchEpoch";

inline bool isInputMonitoringConfirmed()
{
    return UserDefaults::standard().boolValue(inputMonitoringConfirmed).value_or(false);
}

// Sets the confirmation when it is not yet set.
inline void confirmInputMonitoring()
{
    if (!isInputMonitoringConfirmed())
        UserDefaults::standard().setBool(inputMonitoringConfirmed, true);
}

} // namespace sayloft::LaunchKeys
