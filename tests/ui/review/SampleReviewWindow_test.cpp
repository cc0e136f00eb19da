/*
 * Runs the sample review window on the project's own stores and email sessions, with the clock,
 * sound player, encoder and mail hand-off replaced, and works it through its buttons. show() files
 * a sample in the store at once and makes a new session for that opening. Edits in the view reach
 * the stored sample when keep or prepareEmail is pressed. The recording takes a separate path: it
 * is attached to the item's id before show(), and the session then encodes it to a file that can
 * be played.
 */
#include "feedback/FeedbackAttachmentStore.h"
#include "feedback/FeedbackAudioStore.h"
#include "feedback/FeedbackEmailSession.h"
#include "feedback/FlaggedSampleStore.h"
#include "platform/SettingsFile.h"
#include "ui/review/SampleReviewTexts.h"
#include "ui/review/SampleReviewWindow.h"

#include "support/FakeClock.h"
#include "support/FakeSoundPlayer.h"

#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace sayloft {
namespace {

// 1600 samples at 16000 a second are a tenth of a second at a constant level. The audio only has
// to exist, because the encoder in the fixture ignores it and writes its own file.
CapturedAudio someAudio()
{
    auto buffer = std::make_shared<AudioPCMBuffer>();
    buffer->format = AudioFormat { 16000 };
    buffer->samples.assign(1600, 0.1f);
    return { { buffer }, AudioFormat { 16000 } };
}

// The path arrives as a plain pointer: GCC 12 destroys a non-trivial coroutine argument twice.
QCoro::Task<std::optional<QString>> encoded(QString* raw)
{
    // Takes ownership at once, so the caller passes a string made with new and must not delete it.
    // The value is copied into the result before path frees it. Nothing is awaited, so the result
    // is there as soon as the call returns.
    const std::unique_ptr<QString> path(raw);
    co_return *path;
}

// Members are destroyed in reverse order, so the window goes before the sessions, player and
// stores that its services point to. Anything new that the services use has to be declared above
// window.
class SampleReviewWindowTest : public ::testing::Test {
protected:
    // Comes first because the initialisers of defaults and attachments build their paths from it.
    // It is also destroyed last, and takes the files with it.
    QTemporaryDir dir;
    testing::FakeClock clock;
    SettingsFile defaults { dir.filePath("defaults.json") };
    FlaggedSampleStore samples { defaults };
    FeedbackAudioStore recordings;
    FeedbackAttachmentStore attachments { dir.filePath("leases"), [this] { return clock.now(); }, 3600 };
    testing::FakeSoundPlayer player;
    std::vector<QString> copied;
    // Shared ownership keeps a session readable after its window has closed, which the isClosed()
    // checks need.
    std::vector<std::shared_ptr<FeedbackEmailSession>> sessions;
    SampleReviewWindow window { SampleReviewWindow::Services {
        &samples,
        &recordings,
        [this](std::optional<CapturedAudio> audio) {
            FeedbackEmailSession::Services s;
            s.encodeAudio = [this](const CapturedAudio&) {
                // Named after the number of sessions at the moment of encoding, so encodings made
                // at different counts don't overwrite each other.
                const QString path = dir.filePath(QString("znq-%1.wav").arg(sessions.size()));
                QFile f(path);
                f.open(QIODevice::WriteOnly);
                f.write("RIFF");
                return encoded(new QString(path));
            };
            // Reports success but never calls the result callback, so emailPrepared() has to
            // become true from the return value alone.
            s.openEmail = [](const FeedbackEmailDraft&, const std::optional<QString>&, std::function<void(HandoffResult)>) { return true; };
            s.attachments = &attachments;
            s.player = &player;
            s.supportAddress = "help@example.org";
            sessions.push_back(std::make_shared<FeedbackEmailSession>(std::move(audio), std::move(s)));
            return sessions.back();
        },
        [this] {
            return SampleReviewView::Context { "help@example.org", "Ana", "1.0", "7", "Linux",
                [this](const QString& text) { copied.push_back(text); } };
        } } };
    // The spaces around the text are deliberate test data: the first test expects the editor to
    // start with "meet at ten", already trimmed.
    HistoryStore::Item item { QUuid::createUuid(), " meet at ten ", 1.7e9, {}, {}, QString("medium"), {} };

    // Looks the button up by its text on each call and gives null when the view has none, which
    // the tests use as a check. It dereferences the view, so a window must be open.
    QPushButton* button(const QString& text) { return window.view()->button(text); }
    SampleReviewView& view() { return *window.view(); }
};

TEST_F(SampleReviewWindowTest, OpeningFlagsAtOnceAndASecondOpeningClosesTheFirstWindowAndSession)
{
    // These three calls must come before show(). The next test leaves them out and finds the
    // checkbox disabled and no listen button.
    recordings.generation = 1;
    recordings.remember(someAudio(), 1);
    recordings.attach(item.id, 1);
    window.show(item);
    ASSERT_TRUE(window.window());
    EXPECT_EQ(window.window()->windowTitle(), "Review a dictation sample");
    ASSERT_EQ(samples.items().size(), 1u);
    EXPECT_EQ(view().redactedEditor()->toPlainText(), "meet at ten");
    EXPECT_TRUE(view().includeRecording()->isEnabled());
    EXPECT_TRUE(button(SampleReviewTexts::listen));
    // A QPointer turns null when its widget is destroyed, so the check further down can't read a
    // dangling pointer.
    QPointer<QWidget> first = window.window();

    // The same item opened again is flagged as a new sample, so the store goes from 1 to 2.
    window.show(item);
    EXPECT_EQ(samples.items().size(), 2u);
    EXPECT_TRUE(sessions[0]->isClosed());
    EXPECT_FALSE(sessions[1]->isClosed());
    // A deferred delete is only a posted event and no event loop runs here, so it is delivered by
    // hand; otherwise first would still be set.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(first.isNull());
    EXPECT_NE(window.window(), nullptr);
}

TEST_F(SampleReviewWindowTest, BlankTextDisablesTheEmailButtonsButCanStillBeKept)
{
    window.show(item);
    EXPECT_FALSE(view().includeRecording()->isEnabled()); // no recording held
    EXPECT_FALSE(button(SampleReviewTexts::listen));
    EXPECT_TRUE(button(SampleReviewTexts::prepareEmail)->isEnabled());
    view().redactedEditor()->setPlainText(" \n ");
    EXPECT_FALSE(button(SampleReviewTexts::prepareEmail)->isEnabled());
    EXPECT_FALSE(button(SampleReviewTexts::copyEmailText)->isEnabled());
    ASSERT_TRUE(button(SampleReviewTexts::keep)->isEnabled());
    button(SampleReviewTexts::keep)->click();
    // Text of nothing but white space counts as blank for the email buttons, yet it is stored
    // exactly as typed, without trimming.
    EXPECT_EQ(samples.items()[0].redactedText, " \n ");
    EXPECT_EQ(view().statusLine()->text(), SampleReviewTexts::saved);
    // Keeping leaves the form open, so a later edit can be saved with another press.
    view().noteEditor()->setPlainText("second");
    button(SampleReviewTexts::keep)->click();
    EXPECT_EQ(samples.items()[0].note, "second");
    EXPECT_EQ(samples.items()[0].intendedText, QString(""));
    EXPECT_EQ(view().statusLine()->text(), SampleReviewTexts::saved);
}

TEST_F(SampleReviewWindowTest, CopyEmailTextNeverClaimsTheRecordingAndLeavesTheStatusAlone)
{
    recordings.generation = 1;
    recordings.remember(someAudio(), 1);
    recordings.attach(item.id, 1);
    window.show(item);
    // The recording exists and is ticked, the strongest case for mentioning it. Copied text can't
    // carry an attachment, so it must still say that none is included.
    view().includeRecording()->setChecked(true);
    button(SampleReviewTexts::copyEmailText)->click();
    ASSERT_EQ(copied.size(), 1u);
    EXPECT_TRUE(copied[0].endsWith("No recording included."));
    EXPECT_TRUE(copied[0].contains("Mode: Format"));
    // isVisibleTo() asks whether the line would show if the view did, so the result does not
    // depend on the window really being on screen.
    EXPECT_FALSE(view().statusLine()->isVisibleTo(&view()));
}

TEST_F(SampleReviewWindowTest, PreparingSavesTheEditsAndLocksTheFormOnceHandedOff)
{
    window.show(item);
    view().intendedEditor()->setPlainText("Meet at 10.");
    button(SampleReviewTexts::prepareEmail)->click();
    EXPECT_EQ(samples.items()[0].intendedText, "Meet at 10.");
    EXPECT_TRUE(sessions[0]->emailPrepared());
    EXPECT_EQ(view().statusLine()->text(), SampleReviewTexts::emailPrepared);
    // After the hand-off the email can't be prepared again or its text edited, but keeping the
    // sample and copying the text remain possible.
    EXPECT_FALSE(button(SampleReviewTexts::prepareEmail)->isEnabled());
    EXPECT_FALSE(view().redactedEditor()->isEnabled());
    EXPECT_TRUE(button(SampleReviewTexts::keep)->isEnabled());
    EXPECT_TRUE(button(SampleReviewTexts::copyEmailText)->isEnabled());
}

TEST_F(SampleReviewWindowTest, TurningTheRecordingOffStopsPlayback)
{
    recordings.generation = 1;
    recordings.remember(someAudio(), 1);
    recordings.attach(item.id, 1);
    window.show(item);
    view().includeRecording()->setChecked(true);
    button(SampleReviewTexts::listen)->click();
    ASSERT_TRUE(player.playing);
    // The box is already ticked, so Qt emits no toggled signal and playback goes on.
    view().includeRecording()->setChecked(true); // turning it on does nothing
    EXPECT_TRUE(player.playing);
    view().includeRecording()->setChecked(false);
    EXPECT_FALSE(player.playing);
    // Listening again restarts from the beginning; closing the window stops it and deletes the file.
    button(SampleReviewTexts::listen)->click();
    // The box is unticked by now, so listening does not depend on the recording being included.
    ASSERT_TRUE(player.playing);
    // Read before close(), because the path is needed afterwards to see that the file is gone.
    // value_or() turns a missing path into an ordinary test failure instead of an exception.
    const QString file = sessions[0]->audioURL().value_or(QString());
    EXPECT_TRUE(QFile::exists(file));
    window.close();
    EXPECT_FALSE(player.playing);
    EXPECT_FALSE(QFile::exists(file));
}

TEST_F(SampleReviewWindowTest, DiscardRemovesTheSampleAndCloseOrAGoneSampleEndsTheWindow)
{
    window.show(item);
    button(SampleReviewTexts::discard)->click();
    EXPECT_TRUE(samples.items().empty());
    EXPECT_FALSE(window.window());
    EXPECT_TRUE(sessions[0]->isClosed());

    window.show(item);
    EXPECT_EQ(samples.items().size(), 1u);
    // The sample disappears from the store while the window is open.
    samples.discard(samples.items()[0].id);
    // The open view has to react to the store's change within the discard() call, since no events
    // are processed here: the form's buttons go, and a message with a close button takes their
    // place.
    EXPECT_FALSE(button(SampleReviewTexts::prepareEmail));
    const auto labels = view().findChildren<QLabel*>();
    // findChildren() also returns hidden labels, so finding the text alone would not prove that
    // the message is shown.
    EXPECT_TRUE(std::any_of(labels.begin(), labels.end(), [&](QLabel* l) { return l->text() == SampleReviewTexts::sampleGone && l->isVisibleTo(&view()); }));
    ASSERT_TRUE(button(SampleReviewTexts::close));
    button(SampleReviewTexts::close)->click();
    EXPECT_FALSE(window.window());
}

} // namespace
} // namespace sayloft
