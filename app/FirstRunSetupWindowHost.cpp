/*
 * Connects the setup window to the running application through a table of callbacks: the
 * environment's operations go into the hooks, the hooks into a setup system, and that system is
 * moved into the window. The callbacks hold the environment by reference, so it has to outlive the
 * window. A coroutine beside the class tells the setup whether the focused field takes typing,
 * asking Qt or the accessibility reader depending on whose window has the focus.
 */
#include "app/FirstRunSetupWindowHost.h"

#include "app/AppEnvironment.h"
#include "app/SelfRelaunch.h"
#include "audio/MicrophonePresence.h"
#include "platform/atspi/AtspiReader.h"
#include "platform/base/Clock.h"
#include "ui/setup/AppFirstRunSetupSystem.h"
#include "ui/setup/FirstRunSetupWindow.h"

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace sayloft {

namespace {

// qobject_cast gives null for a null pointer, so having no focused widget ends at notEditable,
// like a widget outside these three families.
FocusedEditability ownFocusEditability(const QWidget* focused)
{
    if (const auto* line = qobject_cast<const QLineEdit*>(focused))
        return line->isReadOnly() ? FocusedEditability::notEditable : FocusedEditability::editable;
    if (const auto* text = qobject_cast<const QTextEdit*>(focused))
        return text->isReadOnly() ? FocusedEditability::notEditable : FocusedEditability::editable;
    if (const auto* plain = qobject_cast<const QPlainTextEdit*>(focused))
        return plain->isReadOnly() ? FocusedEditability::notEditable : FocusedEditability::editable;
    return FocusedEditability::notEditable;
}

QCoro::Task<FocusedEditability> focusedEditability(AtspiReader* reader)
{
    // Our own window (the setup itself, most often) is told by Qt: it may not be on the
    // accessibility bus at all.
    if (QGuiApplication::focusWindow())
        co_return ownFocusEditability(QApplication::focusWidget());
    co_return co_await reader->run<FocusedEditability>(
        [](FocusedTextSource& source) { return source.focusedEditability(); });
}

} // namespace

FirstRunSetupWindowHost::FirstRunSetupWindowHost(AppEnvironment& environment) : environment_(environment) {}

FirstRunSetupWindowHost::~FirstRunSetupWindowHost() = default;

void FirstRunSetupWindowHost::show()
{
    if (!window_) {
        // The callbacks capture this local reference, which binds them to the environment itself
        // and not to this host or to the stack frame.
        AppEnvironment& environment = environment_;
        FirstRunSetupHooks hooks;
        hooks.talkKeyLive = [&environment] { return environment.talkKeyLive(); };
        hooks.listening = [&environment] { return environment.listening(); };
        hooks.startListening = [&environment] { environment.startListening(); };
        hooks.registerTalkKeyListener = [&environment] { environment.registerTalkKeyListener(); };
        hooks.verifyTalkKeyListenerLive = [&environment] { return environment.verifyTalkKeyListenerLive(); };
        hooks.completeOnboarding = [&environment] { environment.completeOnboarding(); };
        hooks.canRelaunchSelf = [&environment] {
            return SelfRelaunch::canRelaunchSelf(environment.defaults(), clock().now());
        };
        hooks.relaunchSelf = [&environment] { return SelfRelaunch::relaunchSelf(environment); };
        hooks.microphoneFound = [&environment] { return !environment.microphones().missing(); };
        // The reader is looked up once, while the hooks are built. It goes to the coroutine as an
        // argument, so a suspended task keeps the pointer in its own frame and does not depend on
        // this closure.
        hooks.focusedEditability = [reader = &environment.accessibility()] { return focusedEditability(reader); };
        auto system = std::make_unique<AppFirstRunSetupSystem>(environment.settings(), environment.defaults(),
            environment.history(), environment.dictation(), std::move(hooks));
        window_ = std::make_unique<FirstRunSetupWindow>(std::move(system), environment.settings(),
            [&environment] { environment.armWatchdog(45, [] {}); });
    }
    window_->present();
}

} // namespace sayloft
