/*
 * Keeps one recorder, speech engine, model and window for the Accuracy Lab and opens them on
 * demand. The first show() builds them in dependency order, and later calls bring back the same
 * window, since closing it does not reset window_. Each show() pauses the talk key through
 * AppEnvironment, and the window's closing signal runs windowClosed(), which drops any recording
 * and asks for the key back.
 */
#include "app/AccuracyLabHost.h"

#include "app/AppEnvironment.h"
#include "audio/AudioRecorder.h"
#include "audio/SpeechEngine.h"
#include "feedback/FeedbackContact.h"
#include "feedback/FeedbackMailHandoff.h"
#include "platform/SettingsFile.h"
#include "platform/logind/SystemWakeMonitor.h"
#include "platform/x11/X11Clipboard.h"
#include "app/SharedRecognizer.h"
#include "services/common/AppVersion.h"
#include "ui/accuracylab/AccuracyLabModel.h"
#include "ui/accuracylab/AccuracyLabSettingsCard.h"
#include "ui/accuracylab/AccuracyLabWindow.h"
#include "ui/common/WindowPlacement.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QGuiApplication>

namespace sayloft {

AccuracyLabHost::AccuracyLabHost(AppEnvironment& environment) : environment_(environment) {}

AccuracyLabHost::~AccuracyLabHost() = default;

void AccuracyLabHost::show()
{
    // Comes before the early return, so a window shown again also holds the talk key off until
    // windowClosed() runs.
    environment_.pauseHotkey();
    if (window_) {
        window_->show();
        // Brings the window out of the minimised state, which raise() alone would not do.
        window_->showNormal();
        window_->raise();
        window_->activateWindow();
        return;
    }
    if (!model_) {
        recorder_ = std::make_unique<AudioRecorder>(AudioSystem::shared(), SystemWakeMonitor::shared());
        engine_ = std::make_unique<SpeechEngine>(sharedRecognizer());
        AccuracyLabModel::Services services;
        // The model gets plain pointers to the recorder and engine. Both members are declared
        // before model_, so they are destroyed after it.
        services.recorder = recorder_.get();
        services.stt = engine_.get();
        services.defaults = &environment_.defaults();
        // One support address for every e-mail the app prepares: the feedback settings' own.
        services.supportAddress = FeedbackContact::load(environment_.defaults()).supportAddress;
        services.shortVersion = AppVersion::shortVersion();
        services.build = AppVersion::build();
        // The same hand-off as the feedback e-mail, so a missing mail application is told the same way.
        services.openEmail = [this](const QString& recipient, const QString& subject, const QString& body,
                                 std::function<void(HandoffResult)> completion) {
            return environment_.mailHandoff().openMessage(recipient, subject, body, std::move(completion));
        };
        services.copyText = [](const QString& text) { X11Clipboard::shared()->writeString(text); };
        // window_ is read when the dialog opens, not here, where it is still null: the window
        // needs the finished model and is made after it.
        services.chooseSaveFile = [this] {
            return QFileDialog::getSaveFileName(window_.get(), QStringLiteral("Save the Accuracy Lab results"),
                QDir::home().filePath(QStringLiteral("Sayloft accuracy results.txt")), QStringLiteral("Text (*.txt)"));
        };
        model_ = std::make_unique<AccuracyLabModel>(std::move(services));
    }
    // Nothing waits for the warm-up: the window opens at once.
    model_->prewarm();
    window_ = std::make_unique<AccuracyLabWindow>(*model_);
    // The window is also the connection's context object, so the connection ends with it.
    QObject::connect(window_.get(), &AccuracyLabWindow::closing, window_.get(), [this] { windowClosed(); });
    WindowPlacement::centreOnPointerScreen(window_.get());
    window_->show();
    window_->raise();
    window_->activateWindow();
}

bool AccuracyLabHost::recogniserReady() const
{
    // False before the first show(), when there is no engine to ask.
    return engine_ && engine_->assetsReady();
}

void AccuracyLabHost::windowClosed()
{
    if (model_)
        model_->resetRecording();
    environment_.resumeHotkey();
}

QWidget* AccuracyLabHost::makeSettingsCard(QWidget* parent)
{
    return new AccuracyLabSettingsCard([this] { show(); }, parent);
}

} // namespace sayloft
