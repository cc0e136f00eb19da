/*
 * Keeps the tray icon, its tooltip and the menu's status line in step with dictation, settings,
 * microphones and updates. Every change signal leads to refresh, which reads the whole state
 * afresh, stores the symbol and ready version, and then calls showIcon. The ring timer calls
 * showIcon too, changing only the frame, so an animation step does not rebuild the texts. showIcon
 * compares a key of everything visible with the last one shown and leaves the tray alone when they
 * match.
 */
#include "ui/tray/TrayIcon.h"

#include "audio/MicrophonePresence.h"
#include "pipeline/DictationController.h"
#include "services/settings/AppSettings.h"
#include "services/updates/UpdaterModel.h"
#include "ui/tray/TrayWindowStatus.h"
#include "ui/common/NamedColors.h"
#include "ui/tray/TrayIconPresentation.h"
#include "ui/tray/TrayUpdateMark.h"

#include <QApplication>
#include <QMenu>
#include <QPalette>
#include <QSystemTrayIcon>

namespace sayloft {

TrayIcon::TrayIcon(DictationController& dictation, AppSettings& settings, UpdaterModel& updates, QObject* parent)
    : QObject(parent), dictation_(dictation), settings_(settings), updates_(updates), menu_(std::make_unique<QMenu>()),
      icon_(std::make_unique<QSystemTrayIcon>())
{
    // Disabled because it only displays text; refresh fills it in.
    statusAction_ = menu_->addAction(QString());
    statusAction_->setEnabled(false);
    menu_->addSeparator();
    QAction* quit = menu_->addAction(QStringLiteral("Quit Sayloft"));
    connect(quit, &QAction::triggered, qApp, &QApplication::quit);
    icon_->setContextMenu(menu_.get());
    connect(icon_.get(), &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        // A quick second click arrives as a DoubleClick alone: it is a click like any other.
        if ((reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick) && onActivate)
            onActivate(icon_->geometry());
    });
    connect(&dictation_, &DictationController::statusChanged, this, &TrayIcon::refresh);
    connect(&dictation_, &DictationController::microphoneReadinessChanged, this, &TrayIcon::refresh);
    connect(&settings_, &AppSettings::hotkeyChanged, this, &TrayIcon::refresh);
    connect(&settings_, &AppSettings::recordingModeChanged, this, &TrayIcon::refresh);
    connect(&updates_, &UpdaterModel::presentationChanged, this, &TrayIcon::refresh);
    // The first frame is set without waiting, so N frames have N - 1 intervals between them.
    // Dividing by that makes the last frame appear at about `ringSeconds`.
    ringTimer_.setInterval(static_cast<int>(TrayUpdateMark::ringSeconds * 1000 / (TrayUpdateMark::ringFrames - 1)));
    connect(&ringTimer_, &QTimer::timeout, this, [this] {
        // One tick after the last frame the ring is cleared, and the redraw below leaves the halo
        // and dot alone.
        if (!ringFrame_ || *ringFrame_ + 1 >= TrayUpdateMark::ringFrames) {
            ringTimer_.stop();
            ringFrame_.reset();
        } else {
            ringFrame_ = *ringFrame_ + 1;
        }
        showIcon();
    });
    // Runs before the icon is shown, so it enters the tray with its image, tooltip and status line
    // already set.
    refresh();
    icon_->show();
}

void TrayIcon::hide()
{
    ringTimer_.stop();
    icon_->hide();
}

// Defined here, where QMenu and QSystemTrayIcon are complete types, as their unique pointers need.
// `icon_` is declared after `menu_` and so is destroyed first, before the menu it refers to.
TrayIcon::~TrayIcon() = default;

bool TrayIcon::isAvailable()
{
    return QSystemTrayIcon::isSystemTrayAvailable();
}

void TrayIcon::followMicrophonePresence(MicrophonePresence& presence)
{
    microphones_ = &presence;
    connect(&presence, &MicrophonePresence::changed, this, &TrayIcon::refresh);
    refresh();
}

QRect TrayIcon::geometry() const
{
    return icon_->geometry();
}

QIcon TrayIcon::icon() const
{
    return icon_->icon();
}

QString TrayIcon::spokenLabel() const
{
    return icon_->toolTip();
}

void TrayIcon::refresh()
{
    const DictationStatus& status = dictation_.status();
    const bool ready = dictation_.microphoneReadiness().isReady;
    // Until followMicrophonePresence has been called, no microphone is reported as missing or
    // silent.
    const bool noMicrophone = microphones_ && microphones_->missing();
    const MicrophoneSilence silence = microphones_ ? microphones_->silence() : MicrophoneSilence::none;
    const UpdatePresentationState& update = updates_.presentation();
    const TrayIconPresentation::Look look = TrayIconPresentation::look(status, ready, noMicrophone);
    symbol_ = look.symbol;
    const auto readyVersion = TrayIconPresentation::readyVersion(update);
    // Signals often arrive with the version unchanged, and the ring must not start again for
    // those. Going from none to a version starts it; going back to none stops it. This comes
    // before showIcon, which draws from both `readyVersion_` and `ringFrame_`.
    if (readyVersion != readyVersion_) {
        readyVersion_ = readyVersion;
        updateAttentionRing(readyVersion_);
    }
    showIcon();
    // The tray hosts read the tooltip as the item's name: the spoken label.
    icon_->setToolTip(look.spokenLabel + TrayIconPresentation::updateSuffix(update));
    statusAction_->setText(
        TrayWindowStatus::statusLine(status, ready, TrayWindowStatus::microphone(noMicrophone, silence),
            settings_.recordingMode(), settings_.hotkey()));
}

void TrayIcon::updateAttentionRing(const std::optional<QString>& readyVersion)
{
    // Any running ring is dropped first, so a newer version starts from frame 0 and a withdrawn
    // one leaves no frame behind.
    ringTimer_.stop();
    ringFrame_.reset();
    if (!readyVersion || desktop_.reduceMotion())
        return;
    ringFrame_ = 0;
    ringTimer_.start();
}

void TrayIcon::showIcon()
{
    constexpr int size = 64;
    // One colour, as a template image: the panel's text colour of the current appearance.
    const QColor color = QApplication::palette().color(QPalette::WindowText);
    // The colour is part of the key, so after a palette change the next call draws the icon again.
    QString key = symbol_ + QLatin1Char(' ') + QString::number(size) + QLatin1Char(' ') + color.name(QColor::HexArgb);
    if (!readyVersion_) {
        if (key != shownKey_)
            icon_->setIcon(icons_.icon(symbol_, size, color));
        shownKey_ = key;
        return;
    }
    // Each look with the update's marks is drawn once, as the plain symbols are.
    const QColor amber = NamedColors::updateReady.resolve();
    key += QStringLiteral(" update ") + amber.name(QColor::HexArgb);
    // Each ring frame has its own key; without it the cache would return the first frame for all
    // of them.
    if (ringFrame_)
        key += QStringLiteral(" ring ") + QString::number(*ringFrame_);
    if (key == shownKey_)
        return;
    shownKey_ = key;
    const QString symbol = symbol_;
    const std::optional<int> frame = ringFrame_;
    icon_->setIcon(icons_.icon(key, [&] { return TrayUpdateMark::icon(symbol, size, color, amber, frame); }));
}

} // namespace sayloft
