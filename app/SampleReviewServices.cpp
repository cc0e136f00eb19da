/*
 * Fills the review window's table of services, mostly with callbacks that reach into the
 * environment when called. The window gets its context and its sessions through that table, and
 * each session receives a table of its own for encoding, playback, attachments, mail and saving.
 * Both tables refer to the environment by pointer or reference, so it must outlive the window and
 * its sessions.
 */
#include "app/SampleReviewServices.h"

#include "app/AppEnvironment.h"
#include "feedback/FeedbackContact.h"
#include "feedback/FeedbackEmailSession.h"
#include "feedback/FeedbackMailHandoff.h"
#include "feedback/FeedbackTexts.h"
#include "feedback/FeedbackWavEncoder.h"
#include "services/common/AppVersion.h"
#include "ui/review/SampleReviewWindow.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QSysInfo>

namespace sayloft::SampleReviewServices {

std::unique_ptr<SampleReviewWindow> makeWindow(AppEnvironment& environment, std::function<void(const QString&)> copyText)
{
    SampleReviewWindow::Services services;
    services.samples = &environment.flaggedSamples();
    services.recordings = &environment.feedbackAudio();
    // Contact details are loaded from the defaults on each call, so a later context can carry
    // changed values.
    services.context = [&environment, copyText] {
        const FeedbackContact contact = FeedbackContact::load(environment.defaults());
        return SampleReviewView::Context { contact.supportAddress, contact.firstName, AppVersion::shortVersion(),
            AppVersion::build(), QSysInfo::prettyProductName(), copyText };
    };
    services.makeSession = [&environment](std::optional<CapturedAudio> audio) {
        const FeedbackContact contact = FeedbackContact::load(environment.defaults());
        FeedbackEmailSession::Services s;
        s.encodeAudio = [&environment](const CapturedAudio& recording) { return environment.feedbackEncoder().encode(recording); };
        // The contact is captured by value: this callback outlives the local variable, and the
        // session keeps the address and name it started with even if the defaults change.
        s.openEmail = [&environment, contact](const FeedbackEmailDraft& draft, const std::optional<QString>& attachment,
                          std::function<void(HandoffResult)> completion) {
            return environment.mailHandoff().open(draft, contact.supportAddress, contact.firstName, attachment, std::move(completion));
        };
        s.attachments = &environment.attachments();
        s.player = &environment.soundPlayer();
        s.chooseSaveDestination = []() -> std::optional<QString> {
            const QString path = QFileDialog::getSaveFileName(QApplication::activeWindow(), FeedbackTexts::saveTitle,
                QDir::home().filePath(FeedbackTexts::savedFileName), QStringLiteral("WAV audio (*.wav)"));
            // A cancelled dialog returns an empty path, which becomes nullopt to mean that no
            // destination was chosen.
            if (path.isEmpty())
                return std::nullopt;
            return path;
        };
        s.supportAddress = contact.supportAddress;
        return std::make_shared<FeedbackEmailSession>(std::move(audio), std::move(s));
    };
    return std::make_unique<SampleReviewWindow>(std::move(services));
}

} // namespace sayloft::SampleReviewServices
