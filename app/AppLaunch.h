#pragma once
// The launch sequence: claims the single instance; then, with the environment main built,
// writes the launch line, applies the login item and routes by permissions to listening or to
// the first-run setup. Main thread only.
#include <functional>

namespace sayloft {
class AppEnvironment;
}

namespace sayloft::AppLaunch {

// What the launch needs from parts that live elsewhere (the instance guard, the windows).
struct Hooks {
    // Claims the single instance; false when another copy holds it (this copy must quit).
    std::function<bool()> acquireInstance = [] { return true; };
    // Asks the running copy to come forward.
    std::function<void()> activateExistingInstance = [] {};
    std::function<void()> showOnboardingWindow = [] {};
    std::function<void()> showSettingsWindow = [] {};
};

// Records the launch and claims the single instance, before any service is built. False
// when this copy must terminate (another copy runs; it was asked to come forward).
bool claimInstance(const Hooks& hooks);
// The rest of the launch, once the environment is built: the launch line, the login item
// and the route to listening or to the first-run setup.
void launch(AppEnvironment& environment, const Hooks& hooks);
// The user launched the application again while it runs.
void handleReopen(AppEnvironment& environment, const Hooks& hooks);
// The application is about to quit: records it and flushes the support log (bounded).
void recordTerminating();

} // namespace sayloft::AppLaunch
