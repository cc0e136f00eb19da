#pragma once
// The last step of a quit: a downloaded update still pending is installed through the package
// manager before the process ends. The application has already left its event loop; this runs
// a loop of its own until the install ends or its time limit passes, so a quit never hangs.
// Main thread only; blocks the caller for at most the install's time limit.
#include <functional>

namespace sayloft {

class UpdaterModel;

namespace QuitInstall {

// `beforeWaiting` runs only when there is an update to install (the tray icon goes, the talk
// key stops, the instance lock is given up so a new launch is not held back). True when the
// update was installed.
bool run(UpdaterModel& updates, const std::function<void()>& beforeWaiting);

} // namespace QuitInstall
} // namespace sayloft
