/*
 * Keeps the tray icon, its tooltip and the menu's status line in step with the dictation. The
 * signals of the controller, the settings and the microphone presence all lead to refresh, which
 * ignores what changed and works out everything again from the current state. Left clicks leave
 * through onActivate, while quitting is handled in the menu itself.
 */
#include "ui/TrayIcon.h"

#include "audio/MicrophonePresence.h"
#include "pipeline/DictationController.h"
#include "services/AppSettings.h"
#include "ui/MenuStatus.h"
#include "ui/TrayIconPresentation.h"

#include <QApplication>
#include <QMenu>
#include <QPalette>
#include <QSystemTrayIcon>

namespace sayloft {

// Both references are kept, so the controller and the settings must outlive this object. The tray
// icon does not own its menu; as menu_ is declared before icon_, the icon is destroyed first.
TrayIcon::TrayIcon(DictationController& dictation, AppSettings& settings, QObject* parent)
    : QObject(parent), dictation_(dictation), settings_(settings), menu_(std::make_unique<QMenu>()),
      icon_(std::make_unique<QSystemTrayIcon>())
{
    statusAction_ = menu_->addAction(QString());
    // Shows information only and cannot be chosen; refresh supplies the text.
    statusAction_->setEnabled(false);
    menu_->addSeparator();
    QAction* quit = menu_->addAction(QStringLiteral("Quit Sayloft"));
    connect(quit, &QAction::triggered, qApp, &QApplication::quit);
    icon_->setContextMenu(menu_.get());
    connect(icon_.get(), &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        // Middle clicks and context menu requests are ignored here. The callback is tested because
        // it may not be set.
        if ((reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick) && onActivate)
            onActivate(icon_->geometry());
    });
    connect(&dictation_, &DictationController::statusChanged, this, &TrayIcon::refresh);
    connect(&dictation_, &DictationController::microphoneReadinessChanged, this, &TrayIcon::refresh);
    connect(&settings_, &AppSettings::hotkeyChanged, this, &TrayIcon::refresh);
    connect(&settings_, &AppSettings::recordingModeChanged, this, &TrayIcon::refresh);
    // Runs before show, so the icon appears with its image and label already in place.
    refresh();
    icon_->show();
}

TrayIcon::~TrayIcon() = default;

bool TrayIcon::isAvailable()
{
    return QSystemTrayIcon::isSystemTrayAvailable();
}

void TrayIcon::followMicrophonePresence(MicrophonePresence& presence)
{
    // Until this is set, refresh treats the microphone as present.
    microphones_ = &presence;
    connect(&presence, &MicrophonePresence::changed, this, &TrayIcon::refresh);
    refresh();
}

QRect TrayIcon::geometry() const
{
    return icon_->geometry();
}

QString TrayIcon::spokenLabel() const
{
    return icon_->toolTip();
}

void TrayIcon::refresh()
{
    const DictationStatus& status = dictation_.status();
    const bool ready = dictation_.microphoneReadiness().isReady;
    const bool noMicrophone = microphones_ && microphones_->missing();
    const TrayIconPresentation::Look look = TrayIconPresentation::look(status, ready, noMicrophone);
    // The image is replaced only when the symbol changes. symbol_ starts empty, so the first
    // refresh always sets it. The label and status line are updated regardless: when the
    // microphone becomes ready during a recording, the symbol stays the same but the label
    // changes.
    if (look.symbol != symbol_) {
        symbol_ = look.symbol;
        // One colour, as a template image: the panel's text colour of the current appearance.
        icon_->setIcon(icons_.icon(symbol_, 64, QApplication::palette().color(QPalette::WindowText)));
    }
    // The tray hosts read the tooltip as the item's name: the spoken label.
    icon_->setToolTip(look.spokenLabel);
    statusAction_->setText(MenuStatus::statusLine(status, ready, settings_.recordingMode(), settings_.hotkey()));
}

} // namespace sayloft
