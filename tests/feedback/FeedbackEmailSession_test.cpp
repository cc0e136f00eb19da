/*
 * Drives a feedback e-mail session through listening, saving, preparing the e-mail and closing,
 * with fakes for the encoder, the player, the mail hand-off and the save dialog. The lease store
 * is the real one, working in a temporary folder, so tests can look at the files on disk.
 * makeSession wires the fakes to fixture fields, which a test sets before acting and reads
 * afterwards. Encoding normally finishes within the call, so results can be checked at once;
 * ManualEncoder holds it open for the test that closes the session midway.
 */
#include "feedback/FeedbackAttachmentStore.h"
#include "feedback/FeedbackEmailSession.h"
#include "feedback/FeedbackTexts.h"
#include "support/FakeClock.h"
#include "support/FakeSoundPlayer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <coroutine>
#include <sys/stat.h>

namespace sayloft {
namespace {

using testing::FakeSoundPlayer;

CapturedAudio someAudio()
{
    auto buffer = std::make_shared<AudioPCMBuffer>();
    buffer->format = AudioFormat { 16000 };
    buffer->samples.assign(1600, 0.1f);
    return { { buffer }, AudioFormat { 16000 } };
}

// A finished encoding (the path adopted from a plain pointer: see GCC 12 and coroutine arguments).
QCoro::Task<std::optional<QString>> ready(QString* raw)
{
    // Takes ownership of the caller's heap string, which is freed when the coroutine ends.
    const std::unique_ptr<QString> path(raw);
    co_return *path;
}

// An encoder the test finishes by hand, as a worker thread would later.
struct ManualEncoder {
    // State shared by the suspended encode call and finish, which fills in the result before
    // waking the waiter.
    struct Pending {
        std::coroutine_handle<> waiter;
        std::optional<QString> result;
        bool done = false;
    };
    std::shared_ptr<Pending> pending;
    int calls = 0;

    QCoro::Task<std::optional<QString>> encode()
    {
        ++calls;
        // The coroutine keeps its own reference, so the state outlives finish, which moves
        // `pending` away.
        auto p = std::make_shared<Pending>();
        pending = p;
        // Suspends unless the result is already there, and leaves its handle in `waiter` for
        // finish to resume.
        struct Awaiter {
            std::shared_ptr<Pending> p;
            bool await_ready() const noexcept { return p->done; }
            void await_suspend(std::coroutine_handle<> h) { p->waiter = h; }
            void await_resume() const noexcept {}
        };
        Awaiter awaiter { p };
        co_await awaiter;
        co_return p->result;
    }
    void finish(std::optional<QString> file)
    {
        // Leaves `pending` empty, so each finish needs an encode call before it.
        auto p = std::move(pending);
        p->result = file;
        p->done = true;
        // The result and `done` must be set by now: resume runs the waiting code inside this call,
        // up to its end or next suspension. That is why a test can check the outcome right after
        // finish.
        if (p->waiter)
            p->waiter.resume();
    }
};

class FeedbackEmailSessionTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    testing::FakeClock clock;
    // Declared after `dir` and `clock` because its path comes from the first and its time from the
    // second.
    FeedbackAttachmentStore attachments { dir.filePath("cache/com.sayloft/FeedbackAttachments-v1"), [this] { return clock.now(); }, 3600 };
    FakeSoundPlayer player;
    ManualEncoder encoder;
    // When false, makeSession's encoder still writes the file at once but leaves the task pending
    // until encoder.finish.
    bool encodeAtOnce = true;
    // Counts the encodings and also numbers their files, so the first one in a test is znq-1.wav.
    int wavCount = 0;
    // One accepted hand-off. The completion is stored, not called, so the test picks the moment
    // and the result.
    struct Handoff {
        FeedbackEmailDraft draft;
        std::optional<QString> attachment;
        std::function<void(HandoffResult)> completion;
    };
    std::vector<Handoff> handoffs;
    bool handoffWorks = true;
    // Empty stands for a cancelled save dialog.
    std::optional<QString> saveDestination;

    std::shared_ptr<FeedbackEmailSession> makeSession(std::optional<CapturedAudio> audio = someAudio())
    {
        FeedbackEmailSession::Services s;
        // A plain function that returns a task, not a coroutine itself, so the file exists before
        // the session gets the task.
        s.encodeAudio = [this](const CapturedAudio&) -> QCoro::Task<std::optional<QString>> {
            const QString file = dir.filePath(QString("znq-%1.wav").arg(++wavCount));
            QFile f(file);
            f.open(QIODevice::WriteOnly);
            f.write("RIFF-wav-bytes");
            f.close();
            if (encodeAtOnce)
                return ready(new QString(file));
            return encoder.encode();
        };
        s.openEmail = [this](const FeedbackEmailDraft& draft, const std::optional<QString>& attachment, std::function<void(HandoffResult)> completion) {
            // Refusing means returning false without ever calling the completion.
            if (!handoffWorks)
                return false;
            handoffs.push_back({ draft, attachment, std::move(completion) });
            return true;
        };
        s.attachments = &attachments;
        s.player = &player;
        s.chooseSaveDestination = [this] { return saveDestination; };
        s.supportAddress = "help@example.org";
        return std::make_shared<FeedbackEmailSession>(std::move(audio), std::move(s));
    }
    QStringList leases() const
    {
        // A folder that was never created lists as empty, so this also works before the first
        // lease.
        return QDir(attachments.root()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    }
    static FeedbackEmailDraft draft(QString text = "meet at ten") { return { text, "", "", "", "1.0", "1", "Linux", std::nullopt }; }
};

TEST_F(FeedbackEmailSessionTest, TheRecordingIsEncodedOncePrivatelyAndListeningRestartsWithANewPlayer)
{
    auto session = makeSession();
    session->togglePlayback();
    ASSERT_TRUE(session->audioURL());
    EXPECT_FALSE(session->isBusy());
    EXPECT_FALSE(session->errorMessage());
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(*session->audioURL()).constData(), &st), 0);
    // The fake encoder asks for no special mode, so under a usual umask the owner-only access has
    // to come from the code under test.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    session->togglePlayback();
    // The second listen reuses the encoded file but starts playback afresh.
    EXPECT_EQ(wavCount, 1);
    EXPECT_EQ(player.played.size(), 2);
    EXPECT_GE(player.stops, 1); // the first playback stopped before the second started

    // Copied before close, which clears audioURL and deletes the file.
    const QString file = *session->audioURL();
    session->close();
    EXPECT_FALSE(QFile::exists(file));
    EXPECT_FALSE(session->audioURL());
    EXPECT_FALSE(session->hasPlayer());
    EXPECT_FALSE(session->hasAudio());
}

TEST_F(FeedbackEmailSessionTest, EachFailureShowsItsOwnText)
{
    struct Case {
        const char* name;
        std::function<void(FeedbackEmailSession&)> act;
        QString text;
        bool withAudio = true;
    };
    const QString emailFailed = FeedbackTexts::emailFailed("help@example.org");
    // Each action runs on a fresh session. A case without audio must fail when the recording is
    // needed, and the last two fail only after the hand-off was accepted, through its completion.
    const Case cases[] = {
        { "listen without a recording", [](FeedbackEmailSession& s) { s.togglePlayback(); }, FeedbackTexts::playFailed, false },
        { "the player refuses", [this](FeedbackEmailSession& s) {
             player.refuse = true;
             s.togglePlayback();
         }, FeedbackTexts::playFailed },
        { "save without a recording", [](FeedbackEmailSession& s) { s.saveRecording(); }, FeedbackTexts::saveFailed, false },
        { "save into a folder that does not exist", [this](FeedbackEmailSession& s) {
             saveDestination = dir.filePath("no/such/folder/Sayloft sample.wav");
             s.saveRecording();
         }, FeedbackTexts::saveFailed },
        { "e-mail with a recording there is none of", [](FeedbackEmailSession& s) { s.prepareEmail(draft(), true); }, emailFailed, false },
        { "the mail hand-off cannot start", [this](FeedbackEmailSession& s) {
             handoffWorks = false;
             s.prepareEmail(draft(), true);
         }, emailFailed },
        { "the mail application fails later", [this](FeedbackEmailSession& s) {
             s.prepareEmail(draft(), true);
             handoffs.back().completion(HandoffResult::failed);
         }, FeedbackTexts::emailNotCompleted },
        // Preparing again would fail the same way: the text says why and what still works.
        { "no mail application is set up", [this](FeedbackEmailSession& s) {
             s.prepareEmail(draft(), true);
             handoffs.back().completion(HandoffResult::noApplication);
         }, FeedbackTexts::noMailApplication("help@example.org") },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The fakes belong to the fixture, so whatever an earlier case switched has to be put back
        // here.
        player.refuse = false;
        handoffWorks = true;
        saveDestination.reset();
        auto session = makeSession(c.withAudio ? std::optional(someAudio()) : std::nullopt);
        c.act(*session);
        EXPECT_EQ(session->errorMessage().value_or("<none>"), c.text);
        EXPECT_FALSE(session->isBusy());
        EXPECT_FALSE(session->emailPrepared());
        EXPECT_TRUE(leases().isEmpty()); // a lease made for a failed hand-off is released
        session->close();
    }
}

TEST_F(FeedbackEmailSessionTest, PreparingHandsOffOnceAndKeepsTheLeaseForTheMailApplication)
{
    auto session = makeSession();
    session->prepareEmail(draft("  \n "), true);
    EXPECT_TRUE(handoffs.empty()); // a blank text does nothing at all
    EXPECT_EQ(wavCount, 0);

    // Without the recording nothing is encoded or leased, and the hand-off gets no attachment.
    session->prepareEmail(draft(), false);
    ASSERT_EQ(handoffs.size(), 1u);
    EXPECT_FALSE(handoffs[0].attachment);
    EXPECT_TRUE(session->emailPrepared());
    // Asking for the recording this time makes no difference: one prepared e-mail blocks the next.
    session->prepareEmail(draft(), true); // already prepared: ignored
    EXPECT_EQ(handoffs.size(), 1u);
    handoffs[0].completion(HandoffResult::handedOff);
    EXPECT_TRUE(session->emailPrepared());
    EXPECT_FALSE(session->errorMessage());

    // After a failed hand-off it can be prepared again, now with the recording.
    handoffs[0].completion = nullptr;
    auto second = makeSession();
    second->prepareEmail(draft(), true);
    ASSERT_EQ(handoffs.size(), 2u);
    ASSERT_TRUE(handoffs[1].attachment);
    EXPECT_EQ(leases().size(), 1);
    // The failure releases the lease and clears the prepared state, which lets the same session
    // try again.
    handoffs[1].completion(HandoffResult::failed);
    EXPECT_TRUE(leases().isEmpty());
    second->prepareEmail(draft(), true);
    ASSERT_EQ(handoffs.size(), 3u);
    EXPECT_TRUE(second->emailPrepared());
    EXPECT_FALSE(second->errorMessage());
    second->close();
    // The mail application still reads the lease after the window closed.
    EXPECT_TRUE(QFile::exists(*handoffs[2].attachment));
    // The first session sent no recording, and the second encoded once and used that file again
    // for its retry, so two sessions and three hand-offs add up to one encoding.
    EXPECT_EQ(wavCount, 1);
}

TEST_F(FeedbackEmailSessionTest, AFullLeaseFolderFailsTheEmailAndLeavesNoNewLease)
{
    // Fills the folder with eight leases, all accepted. The session's would be the ninth: it is
    // refused before openEmail is called, and the eight stay as they are.
    for (int i = 0; i < 8; ++i) {
        const QString source = dir.filePath(QString("r%1.wav").arg(i));
        QFile f(source);
        f.open(QIODevice::WriteOnly);
        f.write("x");
        f.close();
        ASSERT_FALSE(attachments.makeLease(source).error);
    }
    auto session = makeSession();
    session->prepareEmail(draft(), true);
    EXPECT_EQ(session->errorMessage(), FeedbackTexts::emailFailed("help@example.org"));
    EXPECT_FALSE(session->emailPrepared());
    EXPECT_TRUE(handoffs.empty());
    EXPECT_EQ(leases().size(), 8);
}

TEST_F(FeedbackEmailSessionTest, ClosingWhileEncodingDeletesTheLateFileAndShowsNothing)
{
    encodeAtOnce = false;
    auto session = makeSession();
    session->prepareEmail(draft(), true);
    EXPECT_TRUE(session->isBusy());
    session->togglePlayback(); // turned away while busy
    // One call shows that the playback request did not start a second encoding.
    EXPECT_EQ(encoder.calls, 1);
    session->close();
    const QString late = dir.filePath("znq-1.wav");
    // The file is still there after close because the encoding that owns it has not finished yet.
    ASSERT_TRUE(QFile::exists(late));
    // Resumes the waiting code of a session that is already closed. It must delete the file it
    // receives and go no further: no hand-off, no lease and no error text.
    encoder.finish(late);
    EXPECT_FALSE(QFile::exists(late));
    EXPECT_FALSE(session->audioURL());
    EXPECT_FALSE(session->isBusy());
    EXPECT_FALSE(session->errorMessage());
    EXPECT_TRUE(handoffs.empty());
    EXPECT_TRUE(leases().isEmpty());
}

TEST_F(FeedbackEmailSessionTest, ALateMailFailureAfterTheWindowWentStillReleasesTheLease)
{
    {
        auto session = makeSession();
        session->prepareEmail(draft(), true);
        ASSERT_EQ(handoffs.size(), 1u);
        // The test's own reference goes at the end of this block, so the completion below has to
        // work without it.
        session->close();
    }
    // Closing alone must not remove the lease, since the mail application may still be reading it;
    // the reported failure does.
    EXPECT_EQ(leases().size(), 1);
    handoffs[0].completion(HandoffResult::failed);
    EXPECT_TRUE(leases().isEmpty());
}

TEST_F(FeedbackEmailSessionTest, SavingCopiesTheRecordingWhereTheUserChoseAndCancellingWritesNothing)
{
    auto session = makeSession();
    // No destination is set yet, so this is the cancelled dialog: it is not an error.
    session->saveRecording();
    EXPECT_FALSE(session->errorMessage());
    saveDestination = dir.filePath("Sayloft sample.wav");
    session->saveRecording();
    EXPECT_FALSE(session->errorMessage());
    QFile saved(*saveDestination);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll(), "RIFF-wav-bytes");
}

} // namespace
} // namespace sayloft
