#include "app/TrayWindowHost.h"

#include "app/AppEnvironment.h"
#include "app/FlagWrongServices.h"
#include "platform/base/Log.h"
#include "services/SupportDiagnostics.h"
#include "ui/MenuContentModel.h"
#include "ui/TrayIcon.h"
#include "ui/FlagWrongWindow.h"
#include "ui/TrayWindow.h"
#include "feedback/WritingToolsReview.h"

#include <QApplication>
#include <QClipboard>

namespace sayloft {

TrayWindowHost::TrayWindowHost(AppEnvironment& environment, std::function<void()> openSetup)
{
    MenuContentModel::Hooks hooks;
    hooks.record = [](SupportDiagnostics::Event event) { SupportDiagnostics::shared().record(event); };
    hooks.copyText = [](const QString& text) {
        QClipboard* clipboard = QGuiApplication::clipboard();
        clipboard->clear(QClipboard::Clipboard);
        clipboard->setText(text, QClipboard::Clipboard);
    };
    hooks.openSetup = std::move(openSetup);
    hooks.quit = [] { QApplication::quit(); };
    flagWrong_ = FlagWrongServices::makeWindow(environment, hooks.copyText);
    hooks.flagWrong = [this](const HistoryStore::Item& item) { flagWrong_->show(item); };
    hooks.writingToolsAvailable = [] { return WritingToolsReview::isAvailable(); };
    // showSettings stays empty until that window exists; Writing Tools have no review here.
    model_ = std::make_unique<MenuContentModel>(environment.settings(), environment.history(), std::move(hooks));
    model_->observe(environment.dictation());
    window_ = std::make_unique<TrayWindow>(*model_, environment.dictionary());
    if (TrayIcon::isAvailable()) {
        icon_ = std::make_unique<TrayIcon>(environment.dictation(), environment.settings());
        icon_->onActivate = [this](const QRect& where) { window_->toggle(where); };
    } else {
        applog::info("no system tray host: running without a tray icon; launching again opens the tray window");
    }
}

TrayWindowHost::~TrayWindowHost() = default;

void TrayWindowHost::present()
{
    window_->present(icon_ ? icon_->geometry() : QRect());
}

} // namespace sayloft
