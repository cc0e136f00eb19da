/*
 * Drives AccuracyLabModel through a whole accuracy test: offering a saved session, recording,
 * scoring, moving between phrases, and the report. The fixture replaces clock, microphone,
 * transcription and settings location with controllable ones and catches the log lines. Data
 * usually goes in as a stored session or a prepared transcription answer, and comes out through
 * the model's getters, the settings and the log. Stored data has to be written before the model is
 * made, and a score arrives only once the event loop has run, so the tests wait for the idle state
 * before they look.
 */
#include "audio/AudioRecorder.h"
#include "platform/base/JsonDate.h"
#include "platform/base/Log.h"
#include "platform/SettingsFile.h"
#include "services/accuracy/AccuracyStudySession.h"
#include "ui/accuracylab/AccuracyLabModel.h"

#include "support/FakeAudioSystem.h"
#include "support/FakeClock.h"
#include "support/FakeTranscriptionEngine.h"
#include "support/TempHome.h"

#include <QCoreApplication>
#include <QDir>
#include <QUrlQuery>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace sayloft {
namespace {

using testing::FakeAudioSystem;
using testing::FakeClock;
using testing::FakeTranscriptionEngine;
using Phase = AccuracyLabModel::Phase;
using State = AccuracyLabModel::State;

constexpr double day = 86400;
// The tests write sessions under this key and read them back from it, which shows what a restart
// would find.
const QString sessionKey = QStringLiteral("accuracyStudySessionV2");
// Nine words. Positions count from 0, so "Thursday" is position 8 in the scoring tests below.
const QString names01 = QStringLiteral("Please forward this to Siobhan and Joaquin before Thursday.");

// A global, because the log sink is a plain function and cannot carry the fixture. It is null
// outside a test, and captureLine then drops the line.
std::vector<std::string>* gLines = nullptr;
void captureLine(applog::Level, std::string_view line)
{
    if (gLines)
        gLines->emplace_back(line);
}

// Builds a score without recording. All errors are counted as substitutions and the hits stop at
// 0: 5 words with 7 errors give 0 hits and 7 substitutions. An id without a phrase falls into
// "Everyday".
AccuracyStoredResult stored(const QString& id, int refWords, int errors = 0, std::vector<int> missed = {})
{
    AccuracyStoredResult r;
    r.phraseID = id;
    r.category = AccuracyPhrase::phrase(id) ? AccuracyPhrase::phrase(id)->category : QStringLiteral("Everyday");
    r.referenceWords = refWords;
    r.substitutions = errors;
    r.hits = std::max(0, refWords - errors);
    r.missedReferencePositions = std::move(missed);
    return r;
}

class AccuracyLabModelTest : public ::testing::Test {
protected:
    AccuracyLabModelTest()
    {
        // Set before the sink is installed, so that lines logged while the rest is built are
        // caught too.
        gLines = &lines;
        applog::setSinkForTesting(&captureLine);
        QDir().mkpath(home.tempDir());
        // A fixed time makes the ages of sessions and receipts exact; they are all computed back
        // from clock.now().
        clock.setWallTime(1'800'000'000);
        audio.list.sources = {FakeAudioSystem::builtInMic(16000)};
        audio.list.defaultName = FakeAudioSystem::builtInMic(16000).name;
        auto queue = std::make_unique<testing::ManualStopQueue>();
        recorder = std::make_unique<AudioRecorder>(audio, std::move(queue));
    }
    ~AccuracyLabModelTest() override
    {
        // The model goes before the recorder, because it holds a plain pointer to it.
        model.reset();
        // The model's pending time limit wakes through a queued call: let it run and end.
        testing::processEvents();
        recorder.reset();
        // The sink is removed only after model and recorder are gone, so their last lines still
        // have a place to go, and before `lines` itself is destroyed.
        applog::setSinkForTesting(nullptr);
        gLines = nullptr;
    }

    // Replaces the current model, so a reference from an earlier call is dead afterwards. Settings
    // and log lines stay, which makes a second call act like a restart of the lab.
    AccuracyLabModel& make()
    {
        AccuracyLabModel::Services services;
        services.recorder = recorder.get();
        services.stt = &stt;
        services.defaults = &defaults;
        services.supportAddress = QStringLiteral("support@example.com");
        services.shortVersion = QStringLiteral("1.4");
        services.build = QStringLiteral("210");
        // A constant seed draws the same phrases on each run, the same as make(0, ...) in
        // runningAt.
        services.drawSeed = [] { return uint64_t{0}; };
        model = std::make_unique<AccuracyLabModel>(std::move(services));
        return *model;
    }

    // A running test at the given phrase of seed 0 ("names-01" is the fifth).
    AccuracyLabModel& runningAt(int index)
    {
        // Reaches the phrase by way of a saved session and not by pressing Next, so `index` can be
        // set directly. It counts from 0: index 4 is the fifth phrase, "names-01".
        auto session = AccuracyStudySession::make(0, clock.now());
        session.currentIndex = index;
        defaults.setData(sessionKey, session.encoded());
        AccuracyLabModel& m = make();
        m.resumeSavedTest();
        // EXPECT and not ASSERT, because an ASSERT cannot be used in a function that returns a
        // value.
        EXPECT_EQ(m.phase(), Phase::running);
        return m;
    }

    // Records `frames` of tone at 16 kHz and asks for the score.
    void recordAndScore(AccuracyLabModel& m, std::size_t frames = 16000)
    {
        m.startRecording();
        // Guards the use of lastCapture below, which needs a started recording. A failure leaves
        // only this helper, not the calling test.
        ASSERT_EQ(m.state(), State::recording);
        audio.lastCapture->deliverTone(frames);
        // This only starts the scoring. Callers run the event loop until the state is idle before
        // they read the result.
        m.stopAndScore();
    }

    bool logged(const std::string& text) const
    {
        // Matches a part of a line, so a test can look for a prefix and leave out what varies.
        return std::any_of(lines.begin(), lines.end(), [&](const std::string& line) { return line.find(text) != std::string::npos; });
    }

    // The order matters: the path of `defaults` comes from `home`, and the recorder is built on
    // `audio`. Members are destroyed in reverse, so users go before what they use.
    testing::TempHome home;
    FakeClock clock;
    std::vector<std::string> lines;
    SettingsFile defaults{home.configHome() + "/defaults.json"};
    FakeAudioSystem audio;
    std::unique_ptr<AudioRecorder> recorder;
    FakeTranscriptionEngine stt;
    std::unique_ptr<AccuracyLabModel> model;
};

// `offered` is the expected answer twice over: whether the session can be resumed and whether it
// is still in the settings.
struct StoredCase {
    const char* name;
    double ageDays;
    bool finished;
    bool complete;
    bool offered;
};

TEST_F(AccuracyLabModelTest, OffersOnlyAFreshUnfinishedIncompleteSession)
{
    const StoredCase cases[] = {
        {"13 days old", 13, false, false, true},
        {"15 days old", 15, false, false, false},
        {"finished", 1, true, false, false},
        {"every phrase scored", 1, false, true, false},
    };
    for (const StoredCase& c : cases) {
        // The age counts back from the fake clock. The cases at 13 and 15 days fix the limit only
        // to somewhere between the two.
        auto session = AccuracyStudySession::make(5, clock.now() - c.ageDays * day);
        if (c.finished)
            session.finishedAt = session.updatedAt;
        // Scores each phrase but leaves finishedAt unset, so this case is turned down for being
        // complete and for nothing else.
        if (c.complete)
            for (const QString& id : session.selectedPhraseIDs)
                session.results[id] = stored(id, 5);
        defaults.setData(sessionKey, session.encoded());
        AccuracyLabModel& m = make();
        EXPECT_EQ(m.resumableSession().has_value(), c.offered) << c.name;
        // A session that is not offered is also deleted, merely by making the model. The phase
        // stays intro, because an offer alone does not resume anything.
        EXPECT_EQ(defaults.contains(sessionKey), c.offered) << c.name;
        EXPECT_EQ(m.phase(), Phase::intro) << c.name;
    }
}

TEST_F(AccuracyLabModelTest, UnreadableSessionIsSetAsideAndTheLabStartsFresh)
{
    // Valid JSON, but not a session the model accepts. The raw bytes must survive under the
    // ".unreadable" key, and the main key must be free for the next test.
    defaults.setData(sessionKey, R"({"version":1,"phrases":[]})");
    AccuracyLabModel& m = make();
    EXPECT_FALSE(m.resumableSession());
    EXPECT_FALSE(defaults.contains(sessionKey));
    EXPECT_EQ(defaults.dataValue(sessionKey + ".unreadable"), QByteArray(R"({"version":1,"phrases":[]})"));
    m.resumeSavedTest(); // nothing to resume: a new test
    EXPECT_EQ(m.phase(), Phase::running);
    EXPECT_EQ(m.phrases().size(), 18u);
    EXPECT_TRUE(defaults.contains(sessionKey));
}

TEST_F(AccuracyLabModelTest, SubmissionStateFromTheStoredMarkers)
{
    // Writes a receipt as it is stored, with its time converted by jsondate and kept to three
    // decimals, so the age is exact enough for a limit tested to the second.
    const auto receiptAged = [&](double seconds) {
        return QByteArray(R"({"submissionID":"r-1","receivedAt":)")
            + QByteArray::number(jsondate::toStored(clock.now() - seconds), 'f', 3) + "}";
    };
    // 1,209,600 seconds are 14 days of 86,400 seconds. Exactly 14 days still counts as sent; one
    // second more gives ready.
    defaults.setData("accuracyStudyLastReceipt", receiptAged(1'209'600));
    EXPECT_EQ(make().submissionState(), (AccuracyLabModel::SubmissionState{AccuracyLabModel::SubmissionState::Kind::sent, "r-1"}));
    defaults.setData("accuracyStudyLastReceipt", receiptAged(1'209'601));
    EXPECT_EQ(make().submissionState().kind, AccuracyLabModel::SubmissionState::Kind::ready);
    // A pending submission outranks a receipt that is only 10 seconds old.
    defaults.setData("accuracyStudyPendingSubmission", QByteArray());
    defaults.setData("accuracyStudyLastReceipt", receiptAged(10));
    EXPECT_EQ(make().submissionState(),
        (AccuracyLabModel::SubmissionState{AccuracyLabModel::SubmissionState::Kind::queued, "Waiting for a connection."}));
}

TEST_F(AccuracyLabModelTest, LiveTextIsScoredStoredAndLogged)
{
    AccuracyLabModel& m = runningAt(4);
    ASSERT_EQ(m.currentPhrase().text, names01);
    // Lower case and without the full stop, yet all nine words count as hits: case and closing
    // punctuation do not affect the score.
    stt.finishResult = StreamingFinish::withText("please forward this to siobhan and joaquin before thursday");
    recordAndScore(m);
    ASSERT_TRUE(testing::processEventsUntil([&] { return m.state() == State::idle; }));
    EXPECT_EQ(stt.startCount, 1);
    const auto result = m.currentStoredResult();
    ASSERT_TRUE(result);
    EXPECT_EQ(result->referenceWords, 9);
    EXPECT_EQ(result->hits, 9);
    EXPECT_EQ(result->substitutions + result->deletions + result->insertions, 0);
    EXPECT_TRUE(result->missedReferencePositions.empty());
    EXPECT_FALSE(result->fallbackUsed);
    // The live text was enough, so no file went to the engine.
    EXPECT_TRUE(stt.transcribedFiles.empty());
    EXPECT_TRUE(m.lastResult());
    EXPECT_TRUE(logged("accuracy-lab phrase=names-01 wer=0% refWords=9 fallback=false"));
    clock.advance(1);
    EXPECT_EQ(clock.pendingTimers(), 0u) << "the 15-second limit ends with its scoring";
    // Written at once: a restart offers the test with this score.
    EXPECT_EQ(AccuracyStudySession::decode(*defaults.dataValue(sessionKey))->results.at("names-01"), *result);

    // Recording again replaces the score.
    stt.finishResult = StreamingFinish::withText("please forward this");
    recordAndScore(m);
    ASSERT_TRUE(testing::processEventsUntil([&] { return m.state() == State::idle; }));
    // Results are kept by phrase id, so the second score takes the place of the first. "please
    // forward this" has 3 of the 9 words, which leaves 6 deletions.
    EXPECT_EQ(m.session()->results.size(), 1u);
    EXPECT_EQ(m.currentStoredResult()->deletions, 6);
}

TEST_F(AccuracyLabModelTest, BlankLiveTextTakesTheWavFallbackAndRemovesTheFile)
{
    AccuracyLabModel& m = runningAt(4);
    // Text made only of white space counts as no text, so the recording is transcribed again from
    // a file.
    stt.finishResult = StreamingFinish::withText(" \n\t ");
    stt.fileResult.text = "please forward this to siobhan and joaquin before";
    recordAndScore(m, 16000);
    ASSERT_TRUE(testing::processEventsUntil([&] { return m.state() == State::idle; }));
    ASSERT_EQ(stt.transcribedFiles.size(), 1u);
    EXPECT_FALSE(std::filesystem::exists(stt.transcribedFiles[0])) << "the temporary WAV is removed";
    const auto result = m.currentStoredResult();
    ASSERT_TRUE(result);
    EXPECT_TRUE(result->fallbackUsed);
    // Only "thursday" is missing: one deletion at position 8, and 1 of 9 words is 11.1 percent,
    // logged as 11%.
    EXPECT_EQ(result->deletions, 1);
    EXPECT_EQ(result->missedReferencePositions, std::vector<int>{8});
    EXPECT_TRUE(logged("accuracy-lab phrase=names-01 wer=11% refWords=9 fallback=true"));
    EXPECT_EQ(m.lastTranscript(), QStringLiteral("please forward this to siobhan and joaquin before"));
}

TEST_F(AccuracyLabModelTest, TooShortOrFailedRecordingScoresEveryWordMissed)
{
    AccuracyLabModel& m = runningAt(4);
    stt.finishResult = StreamingFinish::timedOutWith(false);
    // 1600 frames at 16 kHz. No file is transcribed, so the score compares the phrase with
    // nothing: nine deletions. fallbackUsed is still true, since the live text gave no answer.
    recordAndScore(m, 1600); // 0.1 s: too short for a file
    ASSERT_TRUE(testing::processEventsUntil([&] { return m.state() == State::idle; }));
    EXPECT_TRUE(stt.transcribedFiles.empty());
    auto result = m.currentStoredResult();
    ASSERT_TRUE(result);
    EXPECT_EQ(result->hits, 0);
    EXPECT_EQ(result->deletions, 9);
    EXPECT_TRUE(result->fallbackUsed);

    // The second way to end without text: the file is long enough but the engine reports an error.
    // The score is again nine deletions, and the temporary file is removed after a failure too.
    stt.finishResult = StreamingFinish::noResultYet();
    stt.fileResult = FileTranscription{"", TranscribeError::unreadableFile};
    recordAndScore(m, 16000);
    ASSERT_TRUE(testing::processEventsUntil([&] { return m.state() == State::idle; }));
    EXPECT_EQ(m.currentStoredResult()->deletions, 9);
    EXPECT_FALSE(std::filesystem::exists(stt.transcribedFiles.at(0)));
}

TEST_F(AccuracyLabModelTest, CancelledScoringStoresNothingWhenItEndsLater)
{
    AccuracyLabModel& m = runningAt(4);
    // Holds back the engine's answer until set() is called, so the model stays in scoring for as
    // long as the test needs.
    stt.heldFinish.emplace();
    recordAndScore(m);
    EXPECT_EQ(m.state(), State::scoring);
    m.startRecording();
    EXPECT_EQ(m.state(), State::scoring) << "Record does nothing while scoring";
    m.resetRecording();
    EXPECT_EQ(m.state(), State::idle);
    stt.heldFinish->set(StreamingFinish::withText("please forward this"));
    // Gives the late answer its chance to arrive. Without this the checks below would pass even if
    // a cancelled scoring still stored its result.
    testing::processEvents();
    EXPECT_FALSE(m.currentStoredResult());
    EXPECT_FALSE(m.lastResult());
    EXPECT_FALSE(logged("accuracy-lab phrase="));
}

TEST_F(AccuracyLabModelTest, ScoringPastFifteenSecondsIsAbandoned)
{
    AccuracyLabModel& m = runningAt(4);
    stt.heldFinish.emplace();
    recordAndScore(m);
    // The two steps lie on either side of the limit: 14.9 seconds is still scoring, 15.1 is past
    // it.
    clock.advance(14.9);
    EXPECT_EQ(m.state(), State::scoring);
    clock.advance(0.2);
    EXPECT_EQ(m.state(), State::idle);
    EXPECT_EQ(m.recordingError(), AccuracyLabModel::scoringTooLongMessage);
    EXPECT_TRUE(logged("accuracy-lab scoring watchdog fired after 15s"));

    // A new recording has started when the late answer arrives: it is left alone.
    m.startRecording();
    ASSERT_EQ(m.state(), State::recording);
    EXPECT_FALSE(m.recordingError());
    // The answer is a perfect one, so if it were accepted, a stored result and a log line would
    // show it.
    stt.heldFinish->set(StreamingFinish::withText("please forward this to siobhan and joaquin before thursday"));
    testing::processEvents();
    EXPECT_EQ(m.state(), State::recording);
    EXPECT_FALSE(m.currentStoredResult());
    EXPECT_FALSE(logged("accuracy-lab phrase="));
    m.resetRecording();
}

TEST_F(AccuracyLabModelTest, GuardsAndMicrophoneFailure)
{
    AccuracyLabModel& idleModel = make();
    idleModel.startRecording();
    EXPECT_EQ(idleModel.state(), State::idle) << "no recording outside a running test";

    // This replaces the model, so idleModel must not be used from here on.
    AccuracyLabModel& m = runningAt(0);
    m.stopAndScore();
    EXPECT_EQ(m.state(), State::idle) << "Stop and Score while idle does nothing";
    audio.list.sources.clear();
    audio.list.defaultName.reset();
    // The session is invalidated after the list is emptied, so that a microphone prepared earlier
    // cannot serve this start.
    recorder->invalidateSession("test");
    m.startRecording();
    EXPECT_EQ(m.state(), State::idle);
    EXPECT_EQ(m.recordingError(), AccuracyLabModel::micStartFailedMessage);
    // Only the prefix is checked; the reason that follows it is left open.
    EXPECT_TRUE(logged("accuracy-lab mic start failed: "));
}

TEST_F(AccuracyLabModelTest, ApplySessionClampsTheIndexAndFallsBackToTheSeed)
{
    AccuracyLabModel& m = make();
    auto session = AccuracyStudySession::make(1, clock.now());
    // With 18 phrases the index runs from 0 to 17, so 40 becomes 17 and -3 becomes 0.
    session.currentIndex = 40;
    m.applySession(session);
    EXPECT_EQ(m.index(), 17);
    session.currentIndex = -3;
    m.applySession(session);
    EXPECT_EQ(m.index(), 0);
    // Neither id belongs to a known phrase, so the list is drawn again from the session's seed.
    // The 12 core phrases come first, which makes index 12 the first drawn one.
    session.selectedPhraseIDs = {"gone-01", "gone-02"};
    m.applySession(session);
    ASSERT_EQ(m.phrases().size(), 18u);
    EXPECT_EQ(m.phrases()[12].id, "everyday-05") << "seed 1's first pick";
}

TEST_F(AccuracyLabModelTest, NavigationFinishReviewAndStartOver)
{
    AccuracyLabModel& m = make();
    m.startNewTest();
    m.previous();
    EXPECT_EQ(m.index(), 0);
    // session() gives read-only access; the cast lets the test write scores straight into the
    // model's session without recording. The reference must not be used after startOver, which
    // ends that session.
    auto& results = const_cast<AccuracyStudySession&>(*m.session()).results;
    const auto core = AccuracyPhrase::corePhrases();
    // Stops one short, so the last core phrase has no score and the checkpoint is not reached yet.
    for (std::size_t k = 0; k + 1 < core.size(); ++k)
        results[core[k].id] = stored(core[k].id, 5);
    for (int k = 0; k < 11; ++k)
        m.next();
    EXPECT_EQ(m.index(), 11);
    EXPECT_FALSE(m.isAtCoreCheckpoint());
    // finish() does nothing until all 12 core phrases are scored; the remaining six are not needed
    // for it.
    m.finish();
    EXPECT_EQ(m.phase(), Phase::running) << "11 of 12 core phrases";
    results[core.back().id] = stored(core.back().id, 5);
    EXPECT_TRUE(m.isAtCoreCheckpoint());
    m.finish();
    EXPECT_EQ(m.phase(), Phase::summary);
    EXPECT_TRUE(AccuracyStudySession::decode(*defaults.dataValue(sessionKey))->finishedAt);

    m.reviewPhrases();
    EXPECT_EQ(m.phase(), Phase::running);
    EXPECT_EQ(m.index(), 11);
    // Reviewing has to clear the stored finish time, because a finished session is not offered
    // after a restart.
    EXPECT_FALSE(AccuracyStudySession::decode(*defaults.dataValue(sessionKey))->finishedAt);

    // From 11 to 17 over phrases without scores: Next does not ask for a score until the last
    // phrase, where it acts as finish and wants all 18.
    for (int k = 0; k < 6; ++k)
        m.next();
    EXPECT_EQ(m.index(), 17);
    m.next();
    EXPECT_EQ(m.phase(), Phase::running) << "challenges unscored: the last Next does nothing";
    for (const QString& id : m.session()->selectedPhraseIDs)
        results[id] = stored(id, 5);
    m.next();
    EXPECT_EQ(m.phase(), Phase::summary);

    m.startOver();
    EXPECT_EQ(m.phase(), Phase::intro);
    EXPECT_EQ(m.index(), 0);
    EXPECT_FALSE(m.session());
    EXPECT_FALSE(defaults.contains(sessionKey));
}

TEST_F(AccuracyLabModelTest, NavigationWaitsWhileRecording)
{
    AccuracyLabModel& m = runningAt(3);
    m.startRecording();
    m.next();
    m.previous();
    EXPECT_EQ(m.index(), 3);
    m.resetRecording();
    m.previous();
    EXPECT_EQ(m.index(), 2);
    // A step is saved as soon as it is taken, so a restart comes back to the same phrase.
    EXPECT_EQ(AccuracyStudySession::decode(*defaults.dataValue(sessionKey))->currentIndex, 2);
}

TEST_F(AccuracyLabModelTest, PickersStoreOnlyWithASession)
{
    AccuracyLabModel& m = make();
    m.setMicrophoneClass(AccuracyMicrophoneClass::headset);
    // Before a test starts there is no session to hold the choice, and picking a microphone must
    // not create one.
    EXPECT_FALSE(defaults.contains(sessionKey));
    m.startNewTest();
    m.setMicrophoneClass(AccuracyMicrophoneClass::headset);
    m.setNoiseBand(AccuracyNoiseBand::quiet);
    const auto saved = AccuracyStudySession::decode(*defaults.dataValue(sessionKey));
    EXPECT_EQ(saved->microphoneClass, AccuracyMicrophoneClass::headset);
    EXPECT_EQ(saved->noiseBand, AccuracyNoiseBand::quiet);
}

TEST_F(AccuracyLabModelTest, ReportWithoutASession)
{
    AccuracyLabModel& m = make();
    // The report can be built without a session: figures are 0, the pickers read "Prefer not to
    // say" and the category list is empty.
    EXPECT_EQ(m.emailBody(), QStringLiteral("Sayloft \u2014 Accuracy Lab results\n\nVersion: v1.4 (210)\n"
                                            "Overall: 0% (0 of 18 phrases)\nMicrophone: Prefer not to say\n"
                                            "Room: Prefer not to say\n\nBy category:\n\n"
                                            "Scores from scripted phrases only. No audio or transcript is included."));
    EXPECT_FALSE(m.categoryBreakdown("Names"));
    EXPECT_EQ(m.overallAccuracy(), 0.0);
}

TEST_F(AccuracyLabModelTest, ReportFiguresLinesAndLink)
{
    AccuracyLabModel& m = make();
    m.startNewTest();
    auto& results = const_cast<AccuracyStudySession&>(*m.session()).results;
    // Nine words with the last one missed. The deletion is set by hand, because stored() fills in
    // only substitutions.
    results["names-01"] = stored("names-01", 9, 0, {8});
    results["names-01"].deletions = 1;
    results["names-01"].substitutions = 0;
    results["everyday-01"] = stored("everyday-01", 10);
    // Errors and words are pooled over the phrases, not averaged per phrase: 1 error in 9 + 10 =
    // 19 words gives 94.7 percent, shown as 95%. Names alone has 1 in 9, shown as 89%.
    EXPECT_NEAR(m.overallAccuracy(), 1.0 - 1.0 / 19.0, 1e-12);
    EXPECT_EQ(m.emailSubject(), QStringLiteral("Sayloft Accuracy \u2014 v1.4 (210) \u2014 95%"));
    EXPECT_EQ(m.missedWordLines(), QStringList{QStringLiteral("thursday \u2192 misheard or missed")});
    const QStringList body = m.emailBody().split('\n');
    EXPECT_EQ(body[3], "Overall: 95% (2 of 18 phrases)");
    EXPECT_TRUE(body.contains("  Names: 89%"));
    EXPECT_TRUE(body.contains("  Everyday: 100%"));
    // A category without scores is left out, not shown as 0%.
    EXPECT_FALSE(body.join('\n').contains("Numbers:"));
    EXPECT_TRUE(body.contains("  thursday \u2192 misheard or missed"));

    const auto url = m.emailURL();
    ASSERT_TRUE(url);
    EXPECT_EQ(url->scheme(), "mailto");
    EXPECT_EQ(url->path(), "support@example.com");
    const QByteArray encoded = url->toEncoded();
    // Spaces and line breaks have to be percent-encoded in the link. Decoding the query below must
    // give back exactly the subject and the body.
    EXPECT_FALSE(encoded.contains(' '));
    EXPECT_FALSE(encoded.contains('\n'));
    EXPECT_TRUE(encoded.contains("%0A"));
    const QUrlQuery query(*url);
    EXPECT_EQ(query.queryItemValue("subject", QUrl::FullyDecoded), m.emailSubject());
    EXPECT_EQ(query.queryItemValue("body", QUrl::FullyDecoded), m.emailBody());

    // Negative pooled accuracy is raised to 0.
    results.clear();
    // 7 errors in 5 words would be 1 - 7/5 = -0.4.
    results["names-01"] = stored("names-01", 5, 7);
    EXPECT_EQ(m.overallAccuracy(), 0.0);
}

TEST_F(AccuracyLabModelTest, ReportShowsAtMostTwentyFiveMissedWords)
{
    AccuracyLabModel& m = make();
    m.startNewTest();
    auto& results = const_cast<AccuracyStudySession&>(*m.session()).results;
    // Ten words missed in each of three phrases: 30 lines, 25 shown, in test order.
    for (const char* id : {"everyday-01", "everyday-02", "numbers-01"}) {
        std::vector<int> missed;
        for (int k = 0; k < 10; ++k)
            missed.push_back(k);
        missed.push_back(99); // outside the phrase: skipped
        results[id] = stored(id, 10, 10, missed);
    }
    ASSERT_EQ(m.missedWordLines().size(), 30);
    EXPECT_EQ(m.missedWordLines().first(), QStringLiteral("ill \u2192 misheard or missed"));
    const QStringList body = m.emailBody().split('\n');
    const qsizetype header = body.indexOf("Misheard or missed scripted words:");
    ASSERT_GE(header, 0);
    // The words start on the line after the header, so header + 25 holds the 25th, which is index
    // 24 in the list. The blank line after it shows that the other five were cut.
    EXPECT_EQ(body[header + 25], "  " + m.missedWordLines()[24]);
    EXPECT_EQ(body[header + 26], "");
}

} // namespace
} // namespace sayloft
