#pragma once
// Builds the "This was wrong…" review over the environment's services: the sample store, the
// recent recording, and for each window a session whose WAV encoding, playback, attachment
// leases, mail hand-off and save dialog are the real ones. Main thread only.
#include <QString>

#include <functional>
#include <memory>

namespace sayloft {

class AppEnvironment;
class FlagWrongWindow;

namespace FlagWrongServices {

std::unique_ptr<FlagWrongWindow> makeWindow(AppEnvironment& environment, std::function<void(const QString&)> copyText);

} // namespace FlagWrongServices
} // namespace sayloft
