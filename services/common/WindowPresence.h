#pragma once
// Which windows that need a taskbar entry are open. The application normally runs as an
// accessory (no taskbar entry of its own); such a window switches it to regular while open.
#include <QString>

#include <functional>
#include <set>

namespace sayloft {

enum class ActivationPolicy { regular, accessory };

namespace WindowPresence {

inline const QString onboardingKey = QStringLiteral("onboarding");
inline const QString writingToolsReviewKey = QStringLiteral("writing-tools-review");
// The dynamic property a registered window carries (its key): it keeps its taskbar entry.
inline constexpr const char* keyProperty = "sayloftWindowPresenceKey";

// The open windows' keys. A window inserts its key and sets the regular policy itself when shown.
std::set<QString>& openWindowKeys();

// Removes `key`; when no window is left, goes back to the accessory policy (also when the
// key was never inserted). Main thread.
void windowClosed(const QString& key);

} // namespace WindowPresence

// The application's activation policy; the composition root installs the handler that applies
// it (on X11, the skip-taskbar hints of the other windows).
ActivationPolicy activationPolicy();
void setActivationPolicy(ActivationPolicy policy);
void setActivationPolicyHandler(std::function<void(ActivationPolicy)> handler);

} // namespace sayloft
