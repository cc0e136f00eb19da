/*
 * Builds the tray side of the application in one constructor: it fills a set of callbacks, moves
 * them into the content model, puts the window over that model and, where a system tray exists,
 * adds an icon that toggles the window. Afterwards the host only forwards calls to the window and
 * the icon. The callbacks hold references into the environment and a pointer to the host, so the
 * environment has to outlive the host and the host must stay where it was built.
 */
#include "app/TrayWindowHost.h"

#include "app/AppEnvironment.h"
#include "app/SampleReviewServices.h"
#include "platform/Clipboard.h"
#include "platform/base/Log.h"
#include "services/common/ResourcePaths.h"
#include "services/support/SupportDiagnostics.h"
#include "ui/tray/TrayWindowContent.h"
#include "ui/tray/TrayWindowContentModel.h"
#include "ui/tray/TrayIcon.h"
#include "ui/review/SampleReviewWindow.h"
#include "ui/tray/TrayWindow.h"
#include "ui/tray/UpdateTexts.h"
#include "feedback/WritingToolsReview.h"

#include <QApplication>
#include <QUrl>

namespace sayloft {

TrayWindowHost::TrayWindowHost(AppEnvironment& environment, std::function<void()> openSetup, std::function<void()> openSettings)
{
    TrayWindowContentModel::Hooks hooks;
    hooks.record = [](SupportDiagnostics::Event event) { SupportDiagnostics::shared().record(event); };
    // Through the clipboard the paste uses, which then knows these contents as its own.
    hooks.copyText = [&clipboard = environment.clipboard()](const QString& text) { clipboard.writeString(text); };
    hooks.openSetup = std::move(openSetup);
    hooks.quit = [] { QApplication::quit(); };
    hooks.showSettings = std::move(openSettings);
    // Needs `copyText` already set, and has to come before `hooks` is moved into the model.
    flagWrong_ = SampleReviewServices::makeWindow(environment, hooks.copyText);
    hooks.flagWrong = [this](const HistoryStore::Item& item) { flagWrong_->show(item); };
    hooks.writingToolsAvailable = [] { return WritingToolsReview::isAvailable(); };
    // Writing Tools have no review here.
    model_ = std::make_unique<TrayWindowContentModel>(environment.settings(), environment.history(), std::move(hooks));
    model_->observe(environment.dictation());
    model_->followMicrophonePresence(environment.microphones());
    window_ = std::make_unique<TrayWindow>(*model_, environment.dictionary());
    // The beta notes ship with the application (the installed copy under share/sayloft comes
    // first); the desktop's browser shows them, and the window says where they are when none can.
    window_->content().showUpdates(environment.updater(), [this] {
        const QString notes = resourcePath(QStringLiteral("beta-notes.html"));
        if (notes.isEmpty()) {
            applog::error("beta notes are not installed");
            return;
        }
        // Handles both a result from the handoff and a start that was refused. It holds its own
        // copy of the path, so it does not depend on this callback's locals.
        const auto tell = [this, notes](HandoffResult result) {
            if (result == HandoffResult::handedOff)
                return;
            applog::info("beta notes could not be opened");
            window_->content().showBetaNotesProblem(result == HandoffResult::noApplication
                    ? UpdateTexts::noBrowserForBetaNotes(notes)
                    : UpdateTexts::betaNotesFailed(notes),
                notes);
        };
        if (!linkHandoff_.start({ QUrl::fromLocalFile(notes).toString() }, tell))
            tell(HandoffResult::failed);
    });
    if (TrayIcon::isAvailable()) {
        icon_ = std::make_unique<TrayIcon>(environment.dictation(), environment.settings(), environment.updater());
        icon_->followMicrophonePresence(environment.microphones());
        icon_->onActivate = [this](const QRect& where) { window_->toggle(where); };
    } else {
        applog::info("no system tray host: running without a tray icon; launching again opens the tray window");
    }
}

// Defined here, where the member types are complete. Members go in reverse order of declaration:
// the icon before the window it toggles, the window before its model.
TrayWindowHost::~TrayWindowHost() = default;

void TrayWindowHost::hideIcon()
{
    if (icon_)
        icon_->hide();
}

void TrayWindowHost::present()
{
    // An empty rectangle tells the window that there is no icon to open at.
    window_->present(icon_ ? icon_->geometry() : QRect());
}

} // namespace sayloft
