/*
 * Builds the tabbed window and keeps its icons, microphone list and permission display current.
 * The constructor adds four pages in a fixed order, which setAccuracyCard() relies on when it
 * inserts a fifth. Showing or activating the window runs refresh(), which rereads the microphones
 * and then the permissions; a change in the audio system's sources goes straight to
 * refreshMicrophones(). A palette change only redraws the tab icons.
 */
#include "ui/settings/SettingsWindow.h"

#include "audio/AudioRecorder.h"
#include "platform/AudioCaptureDevice.h"
#include "services/common/AppVersion.h"
#include "services/support/SupportDiagnostics.h"
#include "ui/mywords/MyWordsView.h"
#include "ui/settings/SettingsGeneralTab.h"
#include "ui/settings/SettingsPrivacyTab.h"
#include "ui/settings/SettingsSpeedTab.h"
#include "ui/settings/SettingsSymbols.h"
#include "ui/settings/SettingsTexts.h"
#include "ui/common/WindowPlacement.h"

#include <QEvent>
#include <QTabWidget>
#include <QVBoxLayout>

namespace sayloft {

namespace T = SettingsTexts;

// The audio system is held by reference and has to outlive the window. It is connected last
// because refreshMicrophones() uses the General page, which must exist by then.
SettingsWindow::SettingsWindow(AppSettings& settings, HistoryStore& history, CorrectionsDictionary& dictionary,
    AudioSystem& audio, SupportReport& report, SettingsHooks hooks, QWidget* parent)
    : QWidget(parent, Qt::Window), audio_(audio)
{
    setWindowTitle(T::windowTitle);
    setFixedSize(width, height);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    tabs_ = new QTabWidget;
    layout->addWidget(tabs_);

    general_ = new SettingsGeneralTab(settings, std::move(hooks));
    tabs_->addTab(general_, T::general);
    myWords_ = new MyWordsView(false, dictionary, history,
        [](SupportDiagnostics::Event event) { SupportDiagnostics::shared().record(event); });
    tabs_->addTab(myWords_, T::myWords);
    speed_ = new SettingsSpeedTab(history);
    tabs_->addTab(speed_, T::speed);
    privacy_ = new SettingsPrivacyTab(report);
    tabs_->addTab(privacy_, T::privacy);
    tabs_->setCurrentIndex(0);
    showTabIcons();

    // Device changes arrive on this thread (the audio system queues them here).
    connect(&audio_, &AudioSystem::sourcesChanged, this, &SettingsWindow::refreshMicrophones);
}

SettingsWindow::~SettingsWindow() = default;

void SettingsWindow::present()
{
    // Clears only the minimized flag and keeps any other window state.
    if (isMinimized())
        setWindowState(windowState() & ~Qt::WindowMinimized);
    // Each opening: on the screen the user is looking at, clear of its panels.
    if (!isVisible())
        WindowPlacement::centreOnPointerScreen(this);
    show();
    raise();
    activateWindow();
}

void SettingsWindow::setAccuracyCard(QWidget* card)
{
    if (!card)
        return;
    if (!AppVersion::isPrerelease()) {
        // Release builds have no Accuracy tab.
        card->deleteLater();
        return;
    }
    // removeTab() takes the page out but does not delete it, so the old card is deleted
    // separately, once control is back in the event loop.
    if (accuracyCard_) {
        tabs_->removeTab(tabs_->indexOf(accuracyCard_));
        accuracyCard_->deleteLater();
    }
    accuracyCard_ = card;
    // Index 3 falls between Speed at 2 and Privacy, which moves from 3 to 4. Adding a tab before
    // these means changing this number.
    tabs_->insertTab(3, card, T::accuracy);
    showTabIcons();
}

void SettingsWindow::showTabIcons()
{
    const QColor colour = palette().color(QPalette::WindowText);
    const std::pair<QWidget*, const char*> symbols[] = {
        { general_, "gearshape" }, { myWords_, "character.book.closed" }, { speed_, "speedometer" },
        { accuracyCard_, "checkmark.seal" }, { privacy_, "lock.shield" },
    };
    for (const auto& [page, symbol] : symbols) {
        // A null page is skipped before tabs_ is touched. That covers the Accuracy card when there
        // is none, and a palette change that arrives before the pages are built.
        const int index = page ? tabs_->indexOf(page) : -1;
        if (index >= 0)
            tabs_->setTabIcon(index, SettingsSymbols::icon(QString::fromLatin1(symbol), colour));
    }
}

void SettingsWindow::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // The icons are pixmaps in the old text colour and do not follow the palette by themselves.
    if (event->type() == QEvent::PaletteChange)
        showTabIcons();
}

void SettingsWindow::refresh()
{
    // Linux never waits for a login-item approval: only the microphones and the permissions.
    refreshMicrophones();
    general_->refreshPermissions();
}

void SettingsWindow::refreshMicrophones()
{
    auto inputs = AudioRecorder::availableInputs(audio_);
    // Stored before they are passed on, so the accessors report the same list and default that the
    // General page shows.
    microphoneInputs_ = std::move(inputs.inputs);
    systemMicrophoneID_ = std::move(inputs.defaultID);
    general_->setMicrophones(microphoneInputs_, systemMicrophoneID_);
}

void SettingsWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    refresh();
}

bool SettingsWindow::event(QEvent* event)
{
    // Catches what changed while the user was in another window, such as a permission. Opening can
    // also trigger showEvent(), and the repeated read simply replaces the first.
    if (event->type() == QEvent::WindowActivate)
        refresh();
    return QWidget::event(event);
}

} // namespace sayloft
