#include "pipeline/DictationController.h"

#include "audio/SpeechEngine.h"
#include "feedback/FeedbackAudioStore.h"
#include "platform/base/Log.h"
#include "platform/SettingsFile.h"
#include "services/settings/AppSettings.h"
#include "services/words/CorrectionsDictionary.h"
#include "services/words/HistoryStore.h"
#include "support/FakeAudioSystem.h"
#include "support/FakeClock.h"
#include "support/FakeSpeechRecognizer.h"
#include "support/FakeTranscriptionEngine.h"
#include "support/TempHome.h"

#include <QScopeGuard>
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <utility>

namespace sayloft {
namespace {

using Event = SupportDiagnostics::Event;
using testing::FakeAudioSystem;
using testing::FakeClock;
using testing::FakeSpeechRecognizer;
using testing::FakeTranscriptionEngine;
using testing::processEvents;

// Runs the blocking part of a stop at once, as a fast sound server would.
class ImmediateStopQueue final : public AudioRecorder::StopQueue {
public:
    void post(std::function<void()> job) override { job(); }
    bool drain(double) override { return true; }
};

// The blocking part of a stop ends `seconds` after it began, as with a microphone slow to let
// go; a start's bounded wait for it returns once the stop ends within the wait's limit.
class SlowStopQueue final : public AudioRecorder::StopQueue {
public:
    explicit SlowStopQueue(double seconds) : seconds_(seconds) {}
    ~SlowStopQueue() override { end(); }
    void post(std::function<void()> job) override
    {
        job_ = std::move(job);
        endsAt_ = clock().uptime() + seconds_;
        timer_ = clock().schedule(seconds_, [this] { end(); });
    }
    bool drain(double seconds) override
    {
        if (job_ && endsAt_ > clock().uptime() + seconds)
            return false;
        end();
        return true;
    }
    double endsAt() const { return endsAt_; }

private:
    void end()
    {
        if (timer_)
            timer_->cancel();
        if (auto job = std::exchange(job_, nullptr))
            job();
    }

    double seconds_;
    double endsAt_ = 0;
    std::function<void()> job_;
    std::shared_ptr<TimerHandle> timer_;
};

std::vector<std::string>* gLog = nullptr;
void captureLog(applog::Level, std::string_view line)
{
    if (gLog)
        gLog->emplace_back(line);
}

struct Inserted {
    QString text;
    bool allowPaste;
    std::optional<int> run;
};

class DictationControllerTest : public ::testing::Test {
protected:
    DictationControllerTest()
        : defaults(home.configHome() + "/defaults.json"), settings(defaults, [](bool) {}), dictionary(defaults),
          history(defaults)
    {
        gLog = &log;
        applog::setSinkForTesting(&captureLog);
        // The recogniser's own text, so the tables show what the controller does; one test
        // below checks the Tidy level in the road.
        settings.setCleanupLevel(CleanupLevel::none);
        audio.list.sources = { FakeAudioSystem::builtInMic(16000) };
        audio.list.defaultName = FakeAudioSystem::builtInMic(16000).name;
    }
    ~DictationControllerTest() override
    {
        // Let every waiting task finish (held engine calls, watchdogs, flashes), so no
        // coroutine is left suspended when the fakes go away.
        if (engine.heldFinish && !engine.heldFinish->isSet())
            engine.heldFinish->set(StreamingFinish::noResultYet());
        if (engine.heldTranscription && !engine.heldTranscription->isSet())
            engine.heldTranscription->set(FileTranscription {});
        if (controller) {
            clock.advance(60);
            testing::processEventsUntil([this] {
                clock.advance(0.05);
                return controller->inflightRuns().empty() && controller->cancelledRuns().empty();
            }, 5);
            clock.advance(60);
        }
        controller.reset();
        applog::setSinkForTesting(nullptr);
        gLog = nullptr;
    }

    void makeController()
    {
        DictationController::Services services;
        std::unique_ptr<AudioRecorder::StopQueue> stops = std::make_unique<ImmediateStopQueue>();
        slowStops = nullptr;
        if (stopSeconds > 0) {
            auto slow = std::make_unique<SlowStopQueue>(stopSeconds);
            slowStops = slow.get();
            stops = std::move(slow);
        }
        services.recorder = std::make_unique<AudioRecorder>(audio, std::move(stops));
        device = audio.lastCapture;
        services.stt = stt;
        services.settings = &settings;
        services.dictionary = &dictionary;
        services.history = &history;
        services.feedback = &feedback;
        services.defaults = &defaults;
        services.insertText = [this](const QString& text, bool allowPaste, std::optional<int> run) {
            inserted.push_back({ text, allowPaste, run });
            return allowPaste ? TextInserter::Outcome::pastedAtCursor : TextInserter::Outcome::copiedToClipboard;
        };
        services.captureCursorContext = contextReader ? contextReader : [this]() -> QCoro::Task<CursorContext> { co_return context; };
        services.mayReadCursorContext = [] { return true; };
        services.microphoneAuthorized = [] { return true; };
        services.microphoneSilence = [this] { return serverSays; };
        services.recordEvent = [this](Event e, std::optional<int> run, std::optional<int64_t> ms, std::optional<int64_t> value) {
            events.push_back({ e, run, ms, value });
        };
        controller = std::make_unique<DictationController>(std::move(services));
        controller->isTalkKeyDown = [this] { return keyDown; };
    }

    // Holds the key for `seconds` while the microphone delivers speech, then lets go.
    void dictate(double seconds = 1.0)
    {
        keyDown = true;
        controller->beginRecording();
        processEvents();
        device->deliverTone(8000); // half a second of speech: long enough for a WAV file
        processEvents();
        clock.advance(seconds);
        device->deliverTone(160, 0.01f); // the speaker has gone quiet
        keyDown = false;
        controller->endRecording();
    }

    std::vector<Event> eventNames() const
    {
        std::vector<Event> names;
        for (const auto& e : events)
            names.push_back(e.event);
        return names;
    }
    int count(Event e) const
    {
        const auto names = eventNames();
        return static_cast<int>(std::count(names.begin(), names.end(), e));
    }
    // Lets real worker threads (WAV writing) finish until no run is in flight.
    void settle()
    {
        clock.advance(1);
        EXPECT_TRUE(testing::processEventsUntil([&] {
            clock.advance(0.01);
            return controller->inflightRuns().empty();
        }));
    }

    bool logged(const std::string& text) const
    {
        return std::any_of(log.begin(), log.end(), [&](const std::string& l) { return l.find(text) != std::string::npos; });
    }

    struct Recorded {
        Event event;
        std::optional<int> run;
        std::optional<int64_t> ms;
        std::optional<int64_t> value;
    };

    testing::TempHome home;
    FakeClock clock;
    SettingsFile defaults;
    AppSettings settings;
    CorrectionsDictionary dictionary;
    HistoryStore history;
    FeedbackAudioStore feedback;
    FakeAudioSystem audio;
    testing::FakeCaptureDevice* device = nullptr;
    FakeTranscriptionEngine engine;
    TranscriptionEngine* stt = &engine; // the controller's engine
    CursorContext context; // empty: a new sentence at the end of a line
    std::function<QCoro::Task<CursorContext>()> contextReader; // replaces `context` when set
    std::vector<Inserted> inserted;
    std::vector<Recorded> events;
    std::vector<std::string> log;
    bool keyDown = false;
    double stopSeconds = 0; // how long the blocking part of a stop takes; 0: at once
    SlowStopQueue* slowStops = nullptr; // the controller's, when its stops are slow
    MicrophoneSilence serverSays = MicrophoneSilence::none; // what the sound server's events last said of the chosen microphone
    std::unique_ptr<DictationController> controller;
};

TEST_F(DictationControllerTest, DictationIsPastedKeptInHistoryAndFlashed)
{
    makeController();
    dictate();
    clock.advance(0.5);
    ASSERT_EQ(inserted.size(), 1u);
    EXPECT_EQ(inserted[0].text, "hello world "); // empty context: no leading space, a trailing one
    EXPECT_TRUE(inserted[0].allowPaste);
    EXPECT_EQ(inserted[0].run, 1);
    ASSERT_EQ(history.items().size(), 1u);
    EXPECT_EQ(history.items()[0].text, "hello world");
    EXPECT_EQ(history.items()[0].spokenWordCount, 2);
    EXPECT_EQ(history.items()[0].cleanup, "none");
    EXPECT_NEAR(*history.items()[0].speechSeconds, 1.0, 0.01);
    EXPECT_TRUE(controller->status().isMessage(DictationTexts::typing) || controller->status().is(DictationStatus::Kind::idle));
    clock.advance(0.5);
    EXPECT_EQ(controller->status(), DictationStatus::idle());
    EXPECT_FALSE(controller->processing());
    EXPECT_TRUE(controller->inflightRuns().empty());

    // The stages in order.
    std::vector<Event> stages;
    for (auto e : eventNames()) {
        if (e == Event::pipelineBegin || e == Event::finalize || e == Event::context || e == Event::cleanup
            || e == Event::insert || e == Event::pasteQueued || e == Event::done)
            stages.push_back(e);
    }
    EXPECT_EQ(stages, (std::vector<Event> { Event::pipelineBegin, Event::finalize, Event::context, Event::cleanup,
                          Event::insert, Event::pasteQueued, Event::done }));
    EXPECT_EQ(count(Event::microphoneReady), 1);
}

TEST_F(DictationControllerTest, TidyLevelCleansTheTranscriptBeforeItIsPasted)
{
    settings.setCleanupLevel(CleanupLevel::light);
    makeController();
    dictate();
    clock.advance(0.5);
    ASSERT_EQ(inserted.size(), 1u);
    EXPECT_EQ(inserted[0].text, "Hello world. "); // a new sentence at the end of a line
    ASSERT_EQ(history.items().size(), 1u);
    EXPECT_EQ(history.items()[0].cleanup, "light");
}

TEST_F(DictationControllerTest, ShortTapStartsNoRun)
{
    makeController();
    controller->beginRecording();
    processEvents();
    clock.advance(0.17);
    controller->endRecording();
    clock.advance(1);
    EXPECT_EQ(controller->runID(), 0);
    EXPECT_EQ(count(Event::pipelineBegin), 0);
    EXPECT_EQ(controller->status(), DictationStatus::idle());
    EXPECT_TRUE(logged("ignored short tap (170ms)"));
    EXPECT_FALSE(controller->sttHeld()); // released once the finish call returned
}

TEST_F(DictationControllerTest, PressOfExactlyTheLimitStartsARun)
{
    makeController();
    controller->beginRecording();
    processEvents();
    device->deliverTone(1600);
    clock.advance(0.18);
    controller->endRecording();
    EXPECT_EQ(controller->runID(), 1);
}

TEST_F(DictationControllerTest, AutoPasteOffLeavesTextOnClipboardWithHint)
{
    settings.setAutoPaste(false);
    makeController();
    dictate();
    clock.advance(0.5);
    ASSERT_EQ(inserted.size(), 1u);
    EXPECT_FALSE(inserted[0].allowPaste);
    EXPECT_EQ(controller->status(), DictationStatus::message(DictationTexts::copied));
    clock.advance(7.9);
    EXPECT_EQ(controller->status(), DictationStatus::idle());
}

TEST_F(DictationControllerTest, CursorContextGivesSpacesAroundText)
{
    context = CursorContext::fromText(u"said Hello", CursorContext::Character(u"x"), false);
    makeController();
    dictate();
    clock.advance(0.5);
    ASSERT_EQ(inserted.size(), 1u);
    EXPECT_EQ(inserted[0].text, " hello world ");
}

TEST_F(DictationControllerTest, EmptyStreamFallsBackToTheRecording)
{
    engine.finishResult = StreamingFinish::timedOutWith(false);
    engine.fileResult.text = "from the file";
    makeController();
    dictate();
    settle();
    ASSERT_EQ(engine.transcribedFiles.size(), 1u);
    ASSERT_EQ(inserted.size(), 1u);
    EXPECT_EQ(inserted[0].text, "from the file ");
    const auto names = eventNames();
    const auto timeout = std::find(names.begin(), names.end(), Event::finalizeTimeout);
    const auto wav = std::find(names.begin(), names.end(), Event::wavWrite);
    ASSERT_NE(timeout, names.end());
    EXPECT_LT(timeout, wav);
    EXPECT_EQ(count(Event::wavTranscribe), 1);
    EXPECT_FALSE(std::filesystem::exists(engine.transcribedFiles[0])); // removed after use
}

TEST_F(DictationControllerTest, MicrophoneLostMidDictationLandsWhatWasHeardAndSaysTheRestWasNot)
{
    // The key stays down: the loss alone ends the recording, with the words heard before it.
    makeController();
    keyDown = true;
    controller->beginRecording();
    processEvents();
    device->deliverTone(8000);
    clock.advance(1.0);
    device->fail("Entity killed");
    processEvents();
    EXPECT_EQ(controller->status(), DictationStatus::transcribing()) << "no \"Listening\u2026\" over a dead microphone";
    clock.advance(0.5);
    ASSERT_EQ(inserted.size(), 1u);
    EXPECT_EQ(inserted[0].text, "hello world ");
    ASSERT_EQ(history.items().size(), 1u);
    EXPECT_EQ(controller->status(), DictationStatus::message(DictationTexts::microphoneDisconnected));
    clock.advance(5.9);
    EXPECT_EQ(controller->status(), DictationStatus::message(DictationTexts::microphoneDisconnected));
    clock.advance(0.2);
    EXPECT_EQ(controller->status(), DictationStatus::idle());

    // The key-up that follows changes nothing; the next dictation, on a microphone that is
    // there again, ends as usual, and the notice is shown again at the next loss.
    keyDown = false;
    controller->endRecording();
    EXPECT_EQ(controller->runID(), 1);
    dictate();
    settle();
    EXPECT_EQ(inserted.size(), 2u);
    EXPECT_NE(controller->status(), DictationStatus::message(DictationTexts::microphoneDisconnected));
    clock.advance(1);

    // Lost before any word: the notice, not "Didn't catch any words".
    engine.finishResult = StreamingFinish::withText("");
    engine.fileResult.text.clear();
    keyDown = true;
    controller->beginRecording();
    processEvents();
    device->deliverTone(1600);
    clock.advance(0.5);
    device->fail("");
    processEvents();
    settle();
    EXPECT_EQ(inserted.size(), 2u);
    EXPECT_EQ(controller->status(), DictationStatus::message(DictationTexts::microphoneDisconnected));
}

TEST_F(DictationControllerTest, NoWordsAnywhereFlashesTryAgain)
{
    engine.finishResult = StreamingFinish::withText("  \n");
    makeController();
    dictate();
    settle();
    EXPECT_TRUE(inserted.empty());
    EXPECT_TRUE(history.items().empty());
    EXPECT_EQ(controller->status(), DictationStatus::message(DictationTexts::noWords));
    EXPECT_EQ(count(Event::done), 0);
    EXPECT_TRUE(controller->inflightRuns().empty());
    EXPECT_FALSE(feedback.hasEntry()) << "heard, and nothing in it: the recording is not kept";
}

TEST_F(DictationControllerTest, RecordingTheEngineCouldNotReadIsKeptForFeedback)
{
    engine.finishResult = StreamingFinish::noResultYet();
    engine.fileResult = FileTranscription { "", TranscribeError::assetsUnavailable };
    makeController();
    dictate();
    settle();
    EXPECT_TRUE(inserted.empty());
    EXPECT_EQ(controller->status(), DictationStatus::message(DictationTexts::noWords));
    EXPECT_TRUE(controller->inflightRuns().empty());
    EXPECT_TRUE(feedback.hasEntry());
    EXPECT_TRUE(logged("no words: the engine gave up on the recording; kept for feedback"));
}

TEST_F(DictationControllerTest, SlowFileTranscriptionTimesOutAfterSevenSeconds)
{
    engine.finishResult = StreamingFinish::noResultYet();
    engine.heldTranscription.emplace();
    makeController();
    dictate();
    clock.advance(0.5);
    ASSERT_TRUE(testing::processEventsUntil([&] { return !engine.transcribedFiles.empty(); }));
    clock.advance(6.9);
    EXPECT_FALSE(logged("WAV transcribe timed out after 7s"));
    clock.advance(0.2);
    EXPECT_FALSE(logged("WAV transcribe timed out after 7s")); // the loser is awaited first
    engine.heldTranscription->set(FileTranscription { "late", std::nullopt });
    clock.advance(0.5);
    EXPECT_TRUE(logged("WAV transcribe timed out after 7s"));
    EXPECT_TRUE(inserted.empty());
    EXPECT_EQ(controller->status(), DictationStatus::message(DictationTexts::noWords));
    EXPECT_TRUE(feedback.hasEntry()) << "the words may be in it: kept for feedback";
}

TEST_F(DictationControllerTest, StuckRunIsAbandonedAfterEighteenSecondsAndStaysQuiet)
{
    engine.heldFinish.emplace();
    makeController();
    dictate();
    clock.advance(17.9);
    EXPECT_EQ(count(Event::pipelineStalled), 0);
    clock.advance(0.2);
    EXPECT_EQ(count(Event::pipelineStalled), 1);
    const auto stalled = std::find_if(events.begin(), events.end(), [](const auto& e) { return e.event == Event::pipelineStalled; });
    EXPECT_EQ(stalled->run, 1);
    EXPECT_EQ(stalled->ms, 18000);
    EXPECT_EQ(controller->status(), DictationStatus::message(DictationTexts::stuck));
    EXPECT_FALSE(controller->processing());
    EXPECT_FALSE(controller->sttHeld());

    // The recogniser comes back late with words: nothing is pasted or kept, no new flash.
    engine.heldFinish->set(StreamingFinish::withText("too late"));
    clock.advance(0.5);
    EXPECT_TRUE(inserted.empty());
    EXPECT_TRUE(history.items().empty());
    EXPECT_EQ(controller->status(), DictationStatus::message(DictationTexts::stuck));
    EXPECT_TRUE(controller->cancelledRuns().empty());
    EXPECT_TRUE(logged("run 1 abandoned pre-cleanup"));
}

TEST_F(DictationControllerTest, StuckRunThatComesBackWithoutWordsShowsOnlyTheWatchdogFlash)
{
    engine.heldFinish.emplace();
    makeController();
    dictate();
    clock.advance(18.1);
    engine.heldFinish->set(StreamingFinish::withText(""));
    clock.advance(0.5);
    EXPECT_EQ(controller->status(), DictationStatus::message(DictationTexts::stuck));
}

TEST_F(DictationControllerTest, BeginWhileEngineHeldIsDeferredAndStartsWhenReleasedWithKeyDown)
{
    engine.heldFinish.emplace();
    makeController();
    dictate();
    EXPECT_TRUE(controller->sttHeld());
    keyDown = true;
    controller->beginRecording();
    EXPECT_TRUE(controller->recordStartPending());
    EXPECT_EQ(count(Event::recordDeferred), 1);
    engine.heldFinish->set(StreamingFinish::withText("first"));
    clock.advance(0.1); // the capture has settled: the engine hold is released
    EXPECT_TRUE(logged("deferred begin consuming \u2014 key still down"));
    EXPECT_EQ(controller->status(), DictationStatus::recording());
    ASSERT_EQ(inserted.size(), 1u);
    EXPECT_EQ(inserted[0].text, "first ");
}

TEST_F(DictationControllerTest, DeferredBeginIsCancelledByKeyUpInHoldMode)
{
    engine.heldFinish.emplace();
    makeController();
    dictate();
    controller->beginRecording();
    controller->endRecording();
    EXPECT_FALSE(controller->recordStartPending());
    EXPECT_TRUE(logged("deferred begin cancelled \u2014 key up before mic free"));
}

TEST_F(DictationControllerTest, FailedStartFlashesByMicrophoneKind)
{
    struct Case {
        MicrophoneSelection selection;
        QString flash;
        double seconds;
    };
    const std::vector<Case> cases = {
        { MicrophoneSelection::builtIn(), DictationTexts::microphoneUnreachable, 2.2 },
        { MicrophoneSelection::device("usb-gone"), DictationTexts::selectedMicrophoneUnavailable, 6 },
    };
    for (const auto& c : cases) {
        audio.list.sources.clear();
        settings.setMicrophoneSelection(c.selection);
        makeController();
        controller->beginRecording();
        EXPECT_EQ(controller->status(), DictationStatus::message(c.flash));
        EXPECT_FALSE(controller->sttHeld());
        EXPECT_EQ(count(Event::microphoneFailed), 1);
        clock.advance(c.seconds + 0.01);
        EXPECT_EQ(controller->status(), DictationStatus::idle());
        events.clear();
    }
}

TEST_F(DictationControllerTest, SilentMicrophoneEndsWithNoAudioFlashThatNamesAMuteOrAZeroVolume)
{
    // A source muted or turned down to zero in the sound server while the key is held delivers
    // only silence: the flash says which, and where to change it; any other silent source keeps
    // the general text.
    struct Case {
        const char* name;
        MicrophoneSilence silence;
        QString flash;
    };
    const Case cases[] = {
        { "neither", MicrophoneSilence::none, DictationTexts::noMicrophoneAudio },
        { "muted", MicrophoneSilence::muted, DictationTexts::microphoneMuted },
        { "volume at zero", MicrophoneSilence::zeroVolume, DictationTexts::microphoneAtZeroVolume },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        serverSays = MicrophoneSilence::none;
        makeController();
        keyDown = true;
        controller->beginRecording();
        ASSERT_EQ(controller->status(), DictationStatus::recording());
        serverSays = c.silence;
        clock.advance(5.01);
        EXPECT_EQ(count(Event::microphoneNoAudio), 1);
        EXPECT_EQ(controller->status(), DictationStatus::message(c.flash));
        EXPECT_FALSE(controller->microphoneReadiness().active);
        EXPECT_FALSE(controller->sttHeld());
        clock.advance(6.01);
        events.clear();
    }
}

TEST_F(DictationControllerTest, MutedMicrophoneIsToldAtKeyDownAndNeverEndsInNoWords)
{
    // Muted or at zero volume before the key went down: the sound server said so before any
    // buffer, so the notice shows at once and the hold that follows starts no run whose ending
    // would blame the words. The recorder's own reading at the start catches a mute whose event
    // has not reached us yet, before the capture starts. Each notice names what the user has to change.
    struct Case {
        const char* name;
        bool muted;
        bool volumeAtZero;
        bool eventArrived;
        QString notice;
    };
    const Case cases[] = {
        { "muted, the server's event arrived", true, false, true, DictationTexts::microphoneMuted },
        { "muted just before the key, event still on its way", true, false, false, DictationTexts::microphoneMuted },
        { "volume at zero, the server's event arrived", false, true, true, DictationTexts::microphoneAtZeroVolume },
        { "volume at zero just before the key, event still on its way", false, true, false,
            DictationTexts::microphoneAtZeroVolume },
        // Unmuting comes first: the zero volume is told once the mute is off.
        { "muted at zero volume, the server's event arrived", true, true, true, DictationTexts::microphoneMuted },
        { "muted at zero volume, event still on its way", true, true, false, DictationTexts::microphoneMuted },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        audio.list.sources[0].muted = c.muted;
        audio.list.sources[0].volumeAtZero = c.volumeAtZero;
        serverSays = c.eventArrived ? silenceOf(audio.list.sources[0]) : MicrophoneSilence::none;
        makeController();
        keyDown = true;
        controller->beginRecording();
        EXPECT_EQ(controller->status(), DictationStatus::message(c.notice));
        EXPECT_FALSE(controller->microphoneReadiness().active);
        EXPECT_FALSE(controller->sttHeld());
        EXPECT_EQ(device->startCount, 0) << "refused before the capture starts";
        EXPECT_FALSE(device->running);
        EXPECT_EQ(count(Event::microphoneNoAudio), 1);

        clock.advance(2.5);
        keyDown = false;
        controller->endRecording();
        clock.advance(1);
        EXPECT_EQ(controller->runID(), 0);
        EXPECT_EQ(count(Event::pipelineBegin), 0);
        EXPECT_EQ(controller->status(), DictationStatus::message(c.notice));
        clock.advance(6);
        EXPECT_EQ(controller->status(), DictationStatus::idle());
        EXPECT_EQ(count(Event::microphoneNoAudio), 1) << "no watchdog ran behind the notice";

        // Unmuted and turned up: the next hold is heard and pasted.
        audio.list.sources[0].muted = false;
        audio.list.sources[0].volumeAtZero = false;
        serverSays = MicrophoneSilence::none;
        dictate();
        settle();
        ASSERT_EQ(inserted.size(), 1u);
        EXPECT_EQ(inserted[0].text, "hello world ");
        clock.advance(10);
        inserted.clear();
        events.clear();
    }
}

TEST_F(DictationControllerTest, AKeyDownThatRecordsNothingKeepsTheLastDictationsRecordingForFeedback)
{
    // Nothing was recorded, so "This was wrong…" on the last dictation still offers its audio,
    // whether that dictation had landed or was still waiting for its cursor context, and also
    // when its stop took longer than the 3 s the next key-down waits for it: the key-down then
    // settles that stop itself, before the last dictation's run has taken its recording.
    enum class Refusal { muteTold, muteNotYetTold, microphoneGone, captureDoesNotRun };
    struct Case {
        const char* name;
        Refusal refusal;
        QString flash;
        bool lastStillOnItsWay;
        double stopSeconds;
    };
    const Case cases[] = {
        { "muted, the last dictation landed", Refusal::muteTold, DictationTexts::microphoneMuted, false, 0 },
        { "muted, the last dictation on its way", Refusal::muteTold, DictationTexts::microphoneMuted, true, 0 },
        { "muted, event still on its way, the last dictation landed", Refusal::muteNotYetTold,
            DictationTexts::microphoneMuted, false, 0 },
        { "muted, event still on its way, the last dictation on its way", Refusal::muteNotYetTold,
            DictationTexts::microphoneMuted, true, 0 },
        { "no microphone, the last dictation landed", Refusal::microphoneGone, DictationTexts::microphoneUnreachable, false, 0 },
        { "no microphone, the last dictation on its way", Refusal::microphoneGone, DictationTexts::microphoneUnreachable,
            true, 0 },
        { "the capture does not run, the last dictation landed", Refusal::captureDoesNotRun,
            DictationTexts::microphoneUnreachable, false, 0 },
        { "muted, after a stop of 3.5 s", Refusal::muteTold, DictationTexts::microphoneMuted, false, 3.5 },
        { "muted, event still on its way, after a stop of 3.5 s", Refusal::muteNotYetTold, DictationTexts::microphoneMuted,
            false, 3.5 },
        { "muted, event still on its way, after a stop of 3.5 s, the last dictation on its way", Refusal::muteNotYetTold,
            DictationTexts::microphoneMuted, true, 3.5 },
        { "no microphone, after a stop of 3.5 s", Refusal::microphoneGone, DictationTexts::microphoneUnreachable, false, 3.5 },
        { "the capture does not run, after a stop of 3.5 s", Refusal::captureDoesNotRun,
            DictationTexts::microphoneUnreachable, false, 3.5 },
    };
    const auto sources = audio.list.sources;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::optional<SharedValue<CursorContext>> slowContext;
        slowContext.emplace();
        contextReader = [&, wait = c.lastStillOnItsWay]() -> QCoro::Task<CursorContext> {
            if (wait)
                co_return co_await slowContext->wait();
            co_return CursorContext {};
        };
        stopSeconds = c.stopSeconds;
        makeController();
        dictate();
        clock.advance(0.5);
        if (!c.lastStillOnItsWay)
            settle();
        ASSERT_EQ(controller->processing(), c.lastStillOnItsWay);
        if (slowStops) {
            // The next recording may start 3 s after the stop began; the stop is still running.
            clock.advance(slowStops->endsAt() - c.stopSeconds + 3.2 - clock.uptime());
            ASSERT_FALSE(controller->sttHeld());
            ASSERT_TRUE(controller->recorder().stopInFlight());
        }

        if (c.refusal == Refusal::microphoneGone)
            audio.list.sources.clear();
        else if (c.refusal == Refusal::captureDoesNotRun)
            device->startSucceeds = false;
        else
            audio.list.sources[0].muted = true;
        serverSays = c.refusal == Refusal::muteTold ? MicrophoneSilence::muted : MicrophoneSilence::none;
        keyDown = true;
        controller->beginRecording();
        ASSERT_EQ(controller->status(), DictationStatus::message(c.flash));
        clock.advance(1);
        keyDown = false;
        controller->endRecording();
        slowContext->set(CursorContext {});
        settle();

        ASSERT_EQ(history.items().size(), 1u);
        EXPECT_TRUE(feedback.audio(history.items()[0].id).has_value());

        clock.advance(10);
        audio.list.sources = sources;
        serverSays = MicrophoneSilence::none;
        history.clear();
        inserted.clear();
        events.clear();
    }
}

TEST_F(DictationControllerTest, NewerFlashWinsOverOlderClear)
{
    makeController();
    controller->flash("first", 1.0);
    clock.advance(0.5);
    controller->flash("second", 1.0);
    clock.advance(0.6); // the first flash's time is over
    EXPECT_EQ(controller->status(), DictationStatus::message("second"));
    clock.advance(0.5);
    EXPECT_EQ(controller->status(), DictationStatus::idle());

    controller->flash("same", 1.0);
    clock.advance(0.5);
    controller->flash("same", 1.0);
    clock.advance(0.6);
    EXPECT_EQ(controller->status(), DictationStatus::message("same"));
}

TEST_F(DictationControllerTest, EachStageRecordsItsEventForTheRun)
{
    makeController();
    const std::pair<DictationStage, Event> stages[] = {
        { DictationStage::begin, Event::pipelineBegin },
        { DictationStage::finalize, Event::finalize },
        { DictationStage::finalizeTimeout, Event::finalizeTimeout },
        { DictationStage::wavWrite, Event::wavWrite },
        { DictationStage::wavTranscribe, Event::wavTranscribe },
        { DictationStage::context, Event::context },
        { DictationStage::cleanup, Event::cleanup },
        { DictationStage::insert, Event::insert },
        { DictationStage::done, Event::done },
    };
    for (const auto& [stage, event] : stages) {
        events.clear();
        controller->recordStage(stage, 7);
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events[0].event, event);
        EXPECT_EQ(events[0].run, 7);
    }
}

TEST_F(DictationControllerTest, TwoRunsInFlightEachGetTheirOwnOutcome)
{
    // The first run waits for its cursor context; meanwhile a second dictation runs to the end.
    std::optional<SharedValue<CursorContext>> slowContext;
    slowContext.emplace();
    int contextCalls = 0;
    contextReader = [&]() -> QCoro::Task<CursorContext> {
        if (++contextCalls == 1)
            co_return co_await slowContext->wait();
        co_return CursorContext {};
    };
    makeController();

    engine.finishResult = StreamingFinish::withText("first");
    dictate();
    clock.advance(0.5);
    EXPECT_TRUE(controller->processing());
    EXPECT_FALSE(controller->sttHeld()); // the capture settled: the engine is free
    engine.finishResult = StreamingFinish::withText("second");
    dictate();
    clock.advance(0.5);
    ASSERT_EQ(inserted.size(), 1u);
    EXPECT_EQ(inserted[0].text, "second ");
    EXPECT_TRUE(controller->processing()); // the first run is still in flight
    slowContext->set(CursorContext {});
    clock.advance(0.5);
    ASSERT_EQ(inserted.size(), 2u);
    EXPECT_EQ(inserted[1].text, "first ");
    EXPECT_EQ(history.items().size(), 2u);
    EXPECT_FALSE(controller->processing());
}

// The engine's calls that run on its real workers, counted from the call until their result is
// back on the main thread: the engine's clock must stand still meanwhile, or a worker slowed by
// a busy machine shows as seconds of it.
class WorkingEngine final : public TranscriptionEngine {
public:
    explicit WorkingEngine(TranscriptionEngine& engine) : engine_(engine) {}
    bool working() const { return working_ > 0; }

    QCoro::Task<void> prewarm() override { return engine_.prewarm(); }
    QCoro::Task<FileTranscription> transcribe(std::string filePath) override
    {
        ++working_;
        const auto done = qScopeGuard([this] { --working_; });
        // Named, not a temporary inside the co_await (GCC 12 destroys such temporaries twice).
        auto transcription = engine_.transcribe(std::move(filePath));
        co_return co_await std::move(transcription);
    }
    QCoro::Task<void> startStreaming(std::shared_ptr<LiveAudioStream> buffers, AudioFormat format) override
    {
        ++working_;
        const auto done = qScopeGuard([this] { --working_; });
        auto starting = engine_.startStreaming(std::move(buffers), format);
        co_await std::move(starting);
    }
    // Waits on the engine's clock alone.
    QCoro::Task<StreamingFinish> finishStreaming() override { return engine_.finishStreaming(); }

private:
    TranscriptionEngine& engine_;
    int working_ = 0;
};

// The controller over the real speech engine, whose recogniser hangs where a decoder could: a
// live decoder that is never built, a live finish that never returns and a session queued
// behind it. Each dictation ends with the recording's words well within the run watchdog's
// 18 s, and the next one starts and lands.
class DictationOverAHangingRecognizerTest : public DictationControllerTest {
protected:
    DictationOverAHangingRecognizerTest()
    {
        recognizer->setLiveText("live words");
        recognizer->setFileText("words from the recording");
        stt = &working;
    }
    ~DictationOverAHangingRecognizerTest() override
    {
        // Let go of every hang, so the engine's workers end and can be joined, and end the
        // controller before the engine it holds.
        recognizer->holdLiveStart(false);
        recognizer->holdLiveFinish(false);
        if (controller) {
            clock.advance(60);
            testing::processEventsUntil([this] {
                clock.advance(0.05);
                return controller->inflightRuns().empty() && controller->cancelledRuns().empty();
            });
            clock.advance(60);
        }
        controller.reset();
        // The engine joins its workers as it goes; what they finished meanwhile resumes its
        // waiters here, which must run before the test ends or their frames are left behind.
        speech.reset();
        processEvents();
    }

    // One dictation, key-down to the words at the cursor: the seconds from key-up until they
    // landed, on the engine's clock; nothing when they had not landed 30 s after key-up.
    std::optional<double> dictateUntilLanded()
    {
        const std::size_t before = inserted.size();
        const int writesBefore = count(Event::wavWrite);
        const int transcriptionsBefore = count(Event::wavTranscribe);
        dictate();
        const double keyUp = clock.uptime();
        // The time limits run on the fake clock; the writing of the recording and the engine's
        // work on real workers. The clock stands still from the moment such work is asked for
        // until its result is back, so neither the run watchdog, the finish's limits nor the
        // file's 7 s race is decided by how fast the workers run on a busy machine.
        const auto writing = [&] {
            return count(Event::wavWrite) > writesBefore && count(Event::wavTranscribe) == transcriptionsBefore;
        };
        const auto ended = [&] {
            return inserted.size() > before || controller->status().isMessage(DictationTexts::noWords)
                || count(Event::pipelineStalled) > 0;
        };
        for (;;) {
            if (inserted.size() > before)
                return clock.uptime() - keyUp;
            if (ended() || clock.uptime() - keyUp > 30)
                return std::nullopt;
            if (writing() || working.working()) {
                if (!testing::processEventsUntil([&] { return ended() || (!writing() && !working.working()); }))
                    return std::nullopt;
                continue;
            }
            clock.advance(0.05);
            processEvents();
        }
    }

    std::shared_ptr<FakeSpeechRecognizer> recognizer = std::make_shared<FakeSpeechRecognizer>();
    std::optional<SpeechEngine> speech { std::in_place, recognizer };
    WorkingEngine working { *speech }; // the controller's
};

TEST_F(DictationOverAHangingRecognizerTest, ALiveDecoderThatIsNeverBuiltEndsAtTheCeiling)
{
    recognizer->holdLiveStart(true);
    makeController();
    const auto first = dictateUntilLanded();
    ASSERT_TRUE(first.has_value()) << "the dictation never ended";
    EXPECT_GE(*first, SpeechEngine::finalizeCeiling);
    EXPECT_LT(*first, DictationController::runWatchdogSeconds);
    EXPECT_EQ(inserted.back().text, "words from the recording ");
    EXPECT_TRUE(logged("streaming finalize timed out at its 10s ceiling"));
    EXPECT_EQ(count(Event::pipelineStalled), 0);

    // The stuck session is quarantined: the next dictation goes to the recording at once.
    clock.advance(5);
    const auto second = dictateUntilLanded();
    ASSERT_TRUE(second.has_value());
    EXPECT_LT(*second, SpeechEngine::finalizeTimeout);
    EXPECT_EQ(inserted.back().text, "words from the recording ");
    EXPECT_EQ(count(Event::pipelineStalled), 0);
}

TEST_F(DictationOverAHangingRecognizerTest, ASessionQueuedBehindAHungDecodeEndsAtTheCeiling)
{
    recognizer->holdLiveFinish(true);
    makeController();
    const auto first = dictateUntilLanded();
    ASSERT_TRUE(first.has_value());
    EXPECT_LT(*first, DictationController::runWatchdogSeconds);
    EXPECT_EQ(inserted.back().text, "words from the recording ");
    ASSERT_TRUE(speech->finalization().hasQuarantine());

    // Once the quarantine may be abandoned, a new live session starts, behind the hung one.
    clock.advance(StreamingFinalizationCoordinator::minBackoff + 1);
    const auto second = dictateUntilLanded();
    ASSERT_TRUE(second.has_value()) << "the finish waited for a session that never starts";
    EXPECT_GE(*second, SpeechEngine::finalizeCeiling);
    EXPECT_LT(*second, DictationController::runWatchdogSeconds);
    EXPECT_EQ(inserted.back().text, "words from the recording ");

    const auto third = dictateUntilLanded();
    ASSERT_TRUE(third.has_value());
    EXPECT_EQ(inserted.back().text, "words from the recording ");
    EXPECT_EQ(count(Event::pipelineStalled), 0);
    EXPECT_EQ(inserted.size(), 3u);
}

} // namespace
} // namespace sayloft
