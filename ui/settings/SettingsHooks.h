#pragma once
// What the settings window asks of the rest of the application: the side effects of its
// controls and the permission checks. The composition root fills them in; tests fake them.
// Every hook is called on the main thread; an empty hook does nothing (a check answers true).
#include <functional>

namespace sayloft {

struct SettingsHooks {
    // The talk key changed: stop the listener and start it again for the new key.
    std::function<void()> talkKeyChanged;
    // Empty the recent dictations and drop the kept recording of the last one.
    std::function<void()> clearRecentDictations;
    // Open the first-run setup (or bring it forward).
    std::function<void()> openSetup;
    // The auto-paste permission warning's button.
    std::function<void()> requestAutoPastePermission;
    // Posting the paste keystroke and reading the text around the cursor are allowed.
    std::function<bool()> postGranted;
    std::function<bool()> accessibilityGranted;
};

} // namespace sayloft
