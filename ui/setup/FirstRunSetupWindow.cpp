#include "ui/setup/FirstRunSetupWindow.h"

#include "platform/base/Log.h"
#include "services/settings/AppSettings.h"
#include "services/common/WindowPresence.h"
#include "ui/common/DesktopHints.h"
#include "ui/setup/FirstRunSetupModel.h"
#include "ui/setup/FirstRunSetupTexts.h"
#include "ui/setup/FirstRunSetupView.h"
#include "ui/common/TextScale.h"
#include "ui/common/WindowPlacement.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace sayloft {

void FirstRunSetupWindow::present()
{
    WindowPresence::openWindowKeys().insert(WindowPresence::onboardingKey);
    setProperty(WindowPresence::keyProperty, WindowPresence::onboardingKey);
    setActivationPolicy(ActivationPolicy::regular);
    if (!placed_) {
        placed_ = true;
        WindowPlacement::centreOnPointerScreen(this);
    }
    bringToFront();
}

QSize FirstRunSetupWindow::contentSize(double textScale, QSize available)
{
    const QSize wanted(int(std::lround(480 * textScale)), int(std::lround(600 * textScale)));
    if (!available.isValid() || available.isEmpty())
        return wanted;
    // Room for the title bar the window manager adds.
    constexpr int frameAllowance = 48;
    return { std::min(wanted.width(), available.width()),
        std::max(200, std::min(wanted.height(), available.height() - frameAllowance)) };
}

FirstRunSetupWindow::FirstRunSetupWindow(std::unique_ptr<FirstRunSetupSystem> system, AppSettings& settings,
    std::function<void()> keepTryingTalkKey)
    : QWidget(nullptr, Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint)
    , system_(std::move(system))
    , keepTryingTalkKey_(std::move(keepTryingTalkKey))
{
    setObjectName(QStringLiteral("OnboardingWindow"));
    setWindowTitle(FirstRunSetupTexts::windowTitle);
    const QScreen* screen = QGuiApplication::primaryScreen();
    setFixedSize(contentSize(TextScale::factor(), screen ? screen->availableSize() : QSize()));
    model_ = std::make_unique<FirstRunSetupModel>(*system_, [this] { close(); });
    const bool reduceMotion = DesktopHints().reduceMotion();
    view_ = new FirstRunSetupView(*model_, reduceMotion);
    // Every card fits its window at the usual text scales; on a screen too small for the
    // grown window a card scrolls instead of being cut off.
    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(view_);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scroll);
    // The talk-key pictures follow a change of the setting while shown.
    connect(&settings, &AppSettings::hotkeyChanged, view_, &FirstRunSetupView::refresh);
}

FirstRunSetupWindow::~FirstRunSetupWindow()
{
    // The view reads the model: it goes before the model does.
    qDeleteAll(findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly));
}

void FirstRunSetupWindow::bringToFront()
{
    const auto forward = [this] {
        show();
        setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
        raise();
        activateWindow();
    };
    forward();
    QTimer::singleShot(0, this, forward); // once more on the next turn, after the window manager mapped it
}

void FirstRunSetupWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!model_->isPolling())
        model_->startPolling();
}

void FirstRunSetupWindow::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // A minimised window stays "shown" for the setup; only a hidden one stops polling.
    if (!isVisible())
        model_->stopPolling();
}

void FirstRunSetupWindow::closeEvent(QCloseEvent* event)
{
    QWidget::closeEvent(event);
    if (!event->isAccepted())
        return;
    WindowPresence::windowClosed(WindowPresence::onboardingKey);
    if (system_->microphoneGranted() && system_->talkKeyLive())
        return;
    // Without a live talk key the watchdog keeps trying in the background.
    if (keepTryingTalkKey_)
        keepTryingTalkKey_();
    applog::info("setup window closed without a live talk key: watchdog armed");
}

} // namespace sayloft
