#pragma once
// How a downloaded update reaches the system, chosen from what the system's policy lets this
// user do without a password: installed when Sayloft quits; handed at quit to the offline
// update, which installs it during the next restart; or installed only when the user asks
// ("Install and Reopen", where the desktop asks for a password). Plain values; any thread.
#include "platform/PackageUpdates.h"

namespace sayloft {

enum class UpdateInstallRoute { atQuit, atRestart, whenAsked };

namespace UpdateInstallRoutes {

inline UpdateInstallRoute choose(const InstallRights& rights)
{
    if (rights.install)
        return UpdateInstallRoute::atQuit;
    if (rights.offlineUpdate)
        return UpdateInstallRoute::atRestart;
    return UpdateInstallRoute::whenAsked;
}

} // namespace UpdateInstallRoutes
} // namespace sayloft
