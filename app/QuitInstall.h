#pragma once
// The last step of a quit: a downloaded update still pending follows its route through the
// package manager before the process ends (installed now, or handed to the offline update for
// the next restart); one that needs a password stays offered. The application has already left
// its event loop; this runs a loop of its own until the step ends or its time limit passes, so
// a quit never hangs and never asks anything. Main thread only; blocks the caller for at most
// the install's time limit.
#include "services/updates/UpdaterModel.h"

#include <functional>

namespace sayloft::QuitInstall {

// `beforeWaiting` runs only when the quit has something to do with the update (the tray icon
// goes, the talk key stops, the instance lock is given up so a new launch is not held back).
UpdaterModel::QuitOutcome run(UpdaterModel& updates, const std::function<void()>& beforeWaiting);

} // namespace sayloft::QuitInstall
