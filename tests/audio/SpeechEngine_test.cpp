#include "audio/SpeechEngine.h"
#include "platform/base/Log.h"
#include "support/FakeClock.h"
#include "support/FakeSpeechRecognizer.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

#include <QDir>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

namespace sayloft {
namespace {

using testing::FakeClock;
using testing::FakeSpeechRecognizer;
using testing::processEvents;

// Log lines, from any thread.
std::mutex logMutex;
std::vector<std::string> logLines;
void captureLog(applog::Level, std::string_view line)
{
    std::lock_guard lock(logMutex);
    logLines.emplace_back(line);
}

// The engine's decoding runs on real worker threads: wait (bounded) for their results to
// come back to this thread. Time limits themselves run on the fake clock.
template <typename Pred>
bool pumpUntilAnswered(Pred done)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        processEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

template <typename T>
std::shared_ptr<std::optional<T>> launch(QCoro::Task<T> task)
{
    auto slot = std::make_shared<std::optional<T>>();
    [](QCoro::Task<T> t, std::shared_ptr<std::optional<T>> out) -> QCoro::Task<void> { *out = co_await std::move(t); }(
        std::move(task), slot);
    return slot;
}

std::shared_ptr<bool> launch(QCoro::Task<void> task)
{
    auto done = std::make_shared<bool>(false);
    [](QCoro::Task<void> t, std::shared_ptr<bool> out) -> QCoro::Task<void> {
        co_await std::move(t);
        *out = true;
    }(std::move(task), done);
    return done;
}

AudioBufferPtr buffer(double rate, std::size_t frames, float value = 0.1f)
{
    auto b = std::make_shared<AudioPCMBuffer>();
    b->format.sampleRate = rate;
    b->samples.assign(frames, value);
    return b;
}

class SpeechEngineTest : public ::testing::Test {
protected:
    SpeechEngineTest()
    {
        applog::setSinkForTesting(&captureLog);
        std::lock_guard lock(logMutex);
        logLines.clear();
    }
    ~SpeechEngineTest() override
    {
        // A finished finalisation cancels its timer through a queued call: let it run, or the
        // timer's coroutine is still waiting when the test ends.
        for (int i = 0; i < 3; ++i)
            processEvents();
        applog::setSinkForTesting(nullptr);
    }

    bool logged(const std::string& line)
    {
        std::lock_guard lock(logMutex);
        return std::count(logLines.begin(), logLines.end(), line) > 0;
    }
    int loggedCount(const std::string& line)
    {
        std::lock_guard lock(logMutex);
        return static_cast<int>(std::count(logLines.begin(), logLines.end(), line));
    }

    StreamingFinish finish()
    {
        auto outcome = launch(engine.finishStreaming());
        EXPECT_TRUE(pumpUntilAnswered([&] { return outcome->has_value(); }));
        return outcome->value_or(StreamingFinish {});
    }

    void start(const std::shared_ptr<LiveAudioStream>& stream, AudioFormat format = { 48000 })
    {
        auto started = launch(engine.startStreaming(stream, format));
        ASSERT_TRUE(pumpUntilAnswered([&] { return *started; }));
    }

    FileTranscription transcribe(const std::string& path)
    {
        auto result = launch(engine.transcribe(path));
        EXPECT_TRUE(pumpUntilAnswered([&] { return result->has_value(); }));
        return result->value_or(FileTranscription {});
    }

    testing::TempHome home;
    FakeClock clock;
    std::shared_ptr<FakeSpeechRecognizer> recognizer = std::make_shared<FakeSpeechRecognizer>();
    SpeechEngine engine { recognizer };
};

TEST_F(SpeechEngineTest, FinishWithoutSessionGivesNoResult)
{
    EXPECT_EQ(finish(), StreamingFinish::noResultYet());
}

TEST_F(SpeechEngineTest, LiveSessionDecodesEveryBufferAndGivesTheTrimmedText)
{
    recognizer->setLiveText("  go forward ten meters \n");
    auto stream = std::make_shared<LiveAudioStream>(AudioFormat { 48000 });
    start(stream);
    for (int i = 0; i < 10; ++i)
        stream->yield(buffer(48000, 480));
    stream->yield(buffer(44100, 441)); // another format cannot use this session's converter
    stream->finish();

    EXPECT_EQ(finish(), StreamingFinish::withText("go forward ten meters"));
    EXPECT_EQ(recognizer->samplesFed(), 4800u);
    EXPECT_TRUE(engine.assetsReady());
    EXPECT_EQ(finish(), StreamingFinish::noResultYet()) << "the session was taken by the first finish";

    // The asset check is done once per engine.
    auto second = std::make_shared<LiveAudioStream>(AudioFormat { 48000 });
    start(second);
    second->finish();
    EXPECT_EQ(finish().kind, StreamingFinish::Kind::text);
    EXPECT_EQ(recognizer->assetChecks(), 1);
}

TEST_F(SpeechEngineTest, StreamWithNoAudioGivesEmptyText)
{
    auto stream = std::make_shared<LiveAudioStream>(AudioFormat { 16000 });
    start(stream, { 16000 });
    stream->finish();
    EXPECT_EQ(finish(), StreamingFinish::withText(""));
}

TEST_F(SpeechEngineTest, MissingModelEndsTheSessionWithNoWordsAndIsTriedAgainNextTime)
{
    recognizer->setAssetsError("acoustic model missing: /nowhere");
    auto stream = std::make_shared<LiveAudioStream>(AudioFormat { 48000 });
    start(stream);
    EXPECT_TRUE(logged("streaming assets failed: acoustic model missing: /nowhere"));
    EXPECT_EQ(finish(), StreamingFinish::withText("")) << "no words: the run takes the recording's own road";
    EXPECT_FALSE(engine.assetsReady());

    const auto file = transcribe("/nowhere/recording.wav");
    EXPECT_EQ(file.error, TranscribeError::assetsUnavailable);
    EXPECT_EQ(file.text, "");

    auto warmed = launch(engine.prewarm());
    EXPECT_TRUE(pumpUntilAnswered([&] { return *warmed; })) << "the warm-up swallows the failure";
    // Streaming, the file, and the warm-up twice (its own check and its file's): each tried again.
    EXPECT_EQ(recognizer->assetChecks(), 4);

    recognizer->setAssetsError(std::nullopt);
    start(stream);
    EXPECT_TRUE(engine.assetsReady());
}

TEST_F(SpeechEngineTest, UnusableFormatStartsNothing)
{
    auto stream = std::make_shared<LiveAudioStream>(AudioFormat { 0 });
    start(stream, { 0 });
    EXPECT_TRUE(logged("streaming: no analysis format / converter"));
    EXPECT_EQ(finish(), StreamingFinish::noResultYet());
}

TEST_F(SpeechEngineTest, StreamThatNeverEndsTimesOutAfterThreeSeconds)
{
    auto stream = std::make_shared<LiveAudioStream>(AudioFormat { 48000 });
    start(stream);
    stream->yield(buffer(48000, 480));
    // Its last sign of life comes before the finish starts waiting.
    ASSERT_TRUE(pumpUntilAnswered([&] { return recognizer->samplesFed() == 480u; }));
    auto outcome = launch(engine.finishStreaming());
    clock.advance(2.9);
    EXPECT_FALSE(outcome->has_value());
    clock.advance(0.1);
    ASSERT_TRUE(pumpUntilAnswered([&] { return outcome->has_value(); }));
    EXPECT_EQ((*outcome)->kind, StreamingFinish::Kind::timedOut);
    EXPECT_TRUE(logged("streaming finalize timed out after 3s → WAV fallback"));

    // The cancelled session stops waiting for buffers, ends, and is retired.
    EXPECT_TRUE(pumpUntilAnswered([&] { return !engine.finalization().hasQuarantine(); }));
    EXPECT_TRUE(pumpUntilAnswered([&] { return logged("streaming retired finalizer exited"); }));
    EXPECT_EQ(recognizer->liveDecodesFinished(), 1);
}

// The first dictation after launch on a busy machine: it ends while the decoder is still being
// built. The end waits for the decoder up to its ceiling, then hears every buffer.
TEST_F(SpeechEngineTest, ADictationEndingBeforeItsDecoderExistsWaitsForItAndLosesNothing)
{
    recognizer->setLiveText("the words");
    recognizer->holdAssets(true);
    auto stream = std::make_shared<LiveAudioStream>(AudioFormat { 48000 });
    auto started = launch(engine.startStreaming(stream, AudioFormat { 48000 }));
    ASSERT_TRUE(pumpUntilAnswered([&] { return recognizer->assetChecks() == 1; }));
    for (int i = 0; i < 100; ++i)
        stream->yield(buffer(48000, 480));
    stream->finish();
    auto outcome = launch(engine.finishStreaming());
    for (int second = 0; second < 9; ++second) {
        clock.advance(1.0);
        processEvents();
    }
    EXPECT_FALSE(outcome->has_value()) << "still waiting for the decoder after 9 s";
    recognizer->holdAssets(false);
    ASSERT_TRUE(pumpUntilAnswered([&] { return outcome->has_value(); }));
    EXPECT_EQ(**outcome, StreamingFinish::withText("the words"));
    EXPECT_EQ(recognizer->samplesFed(), 48000u) << "every buffer captured meanwhile was decoded";
    ASSERT_TRUE(pumpUntilAnswered([&] { return *started; }));
}

// A decode that runs behind the microphone (a busy machine) is waited for while it works through
// its backlog, past the 3 s that bound a decode making no progress.
TEST_F(SpeechEngineTest, ADecodeRunningBehindIsWaitedForWhileItProgresses)
{
    recognizer->setLiveText("the words");
    auto stream = std::make_shared<LiveAudioStream>(AudioFormat { 48000 });
    start(stream);
    stream->yield(buffer(48000, 480));
    ASSERT_TRUE(pumpUntilAnswered([&] { return recognizer->samplesFed() == 480u; }));
    auto outcome = launch(engine.finishStreaming());
    // The backlog arrives slowly: a buffer decoded every 2 s of the fake clock, for 8 s.
    for (int i = 0; i < 4; ++i) {
        clock.advance(2.0);
        stream->yield(buffer(48000, 480));
        ASSERT_TRUE(pumpUntilAnswered([&] { return recognizer->samplesFed() == 480u * (i + 2); }));
        processEvents();
        EXPECT_FALSE(outcome->has_value()) << "after " << 2 * (i + 1) << " s";
    }
    stream->finish();
    ASSERT_TRUE(pumpUntilAnswered([&] { return outcome->has_value(); }));
    EXPECT_EQ(**outcome, StreamingFinish::withText("the words"));
}

TEST_F(SpeechEngineTest, StuckFinaliserIsQuarantinedWhileFilesStillTranscribe)
{
    recognizer->setLiveText("late words");
    recognizer->setFileText(" from the file ");
    recognizer->holdLiveFinish(true);
    auto stream = std::make_shared<LiveAudioStream>(AudioFormat { 48000 });
    start(stream);
    stream->finish();
    ASSERT_TRUE(pumpUntilAnswered([&] { return recognizer->liveDecodesStarted() == 1; }));
    auto outcome = launch(engine.finishStreaming());
    processEvents();
    clock.advance(3.0);
    ASSERT_TRUE(pumpUntilAnswered([&] { return outcome->has_value(); }));
    EXPECT_EQ(**outcome, StreamingFinish::timedOutWith(true));

    // While quarantined: no live session, one "skipped" answer, then nothing.
    auto next = std::make_shared<LiveAudioStream>(AudioFormat { 48000 });
    start(next);
    EXPECT_TRUE(logged("streaming finalizer still quarantined — WAV fallback only"));
    EXPECT_EQ(finish(), StreamingFinish::skipped());
    EXPECT_EQ(finish(), StreamingFinish::noResultYet());
    EXPECT_EQ(recognizer->liveDecodesStarted(), 1);

    // The file worker is free although the live one is stuck.
    const std::string path = (home.tempDir() + "/znq-test.wav").toStdString();
    std::ofstream(path) << "x";
    EXPECT_EQ(transcribe(path).text, "from the file");

    // The stuck decode ends by itself: the quarantine is lifted and live sessions resume.
    recognizer->holdLiveFinish(false);
    ASSERT_TRUE(pumpUntilAnswered([&] { return !engine.finalization().hasQuarantine(); }));
    EXPECT_EQ(loggedCount("streaming retired finalizer exited"), 1);
    start(next);
    next->finish();
    EXPECT_EQ(finish(), StreamingFinish::withText("late words"));
}

TEST_F(SpeechEngineTest, FileTranscriptionResults)
{
    recognizer->setFileText("\tgo forward ten meters\n");
    const std::string path = (home.tempDir() + "/znq-file.wav").toStdString();
    std::ofstream(path) << "x";

    const auto ok = transcribe(path);
    EXPECT_EQ(ok.text, "go forward ten meters");
    EXPECT_FALSE(ok.error.has_value());

    const auto missing = transcribe(path + ".gone");
    EXPECT_EQ(missing.error, TranscribeError::unreadableFile);
    EXPECT_EQ(missing.text, "");
}

TEST_F(SpeechEngineTest, FileAnalysisIsCancelledAfterSixSeconds)
{
    recognizer->holdFileDecodes(true);
    const std::string path = (home.tempDir() + "/znq-slow.wav").toStdString();
    std::ofstream(path) << "x";
    auto result = launch(engine.transcribe(path));
    ASSERT_TRUE(pumpUntilAnswered([&] { return clock.pendingTimers() > 0; })) << "the time limit starts with the analysis";
    clock.advance(5.9);
    EXPECT_FALSE(result->has_value());
    clock.advance(0.1);
    ASSERT_TRUE(pumpUntilAnswered([&] { return result->has_value(); }));
    EXPECT_EQ((*result)->text, "");
    // Told apart from a file with no words in it, so the dictation keeps the recording.
    EXPECT_EQ((*result)->error, TranscribeError::timedOut);
    ASSERT_EQ(recognizer->fileVisits().size(), 1u);
    EXPECT_TRUE(recognizer->fileVisits()[0].cancelled);
}

TEST_F(SpeechEngineTest, ADictationStartedDuringTheWarmUpIsDecodedAfterIt)
{
    // The warm-up's silence always comes first: whichever is quicker, the decoder hears the
    // same things in the same order.
    recognizer->holdFileDecodes(true);
    auto warmed = launch(engine.prewarm());
    ASSERT_TRUE(pumpUntilAnswered([&] { return !recognizer->fileVisits().empty() || clock.pendingTimers() > 0; }));
    auto stream = std::make_shared<LiveAudioStream>(AudioFormat { 48000 });
    start(stream);
    stream->yield(buffer(48000, 480));
    stream->finish();
    recognizer->setLiveText("live words");
    for (int i = 0; i < 300; ++i) { // the live worker's chance to start early
        processEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(recognizer->liveDecodesStarted(), 0) << "not while the warm-up decodes";

    recognizer->holdFileDecodes(false);
    ASSERT_TRUE(pumpUntilAnswered([&] { return *warmed; }));
    ASSERT_TRUE(pumpUntilAnswered([&] { return recognizer->liveDecodesStarted() == 1; }));
    EXPECT_EQ(finish(), StreamingFinish::withText("live words"));
}

TEST_F(SpeechEngineTest, WarmUpTranscribesASilentFileAndRemovesIt)
{
    auto warmed = launch(engine.prewarm());
    ASSERT_TRUE(pumpUntilAnswered([&] { return *warmed; }));
    const auto visits = recognizer->fileVisits();
    ASSERT_EQ(visits.size(), 1u);
    const auto name = std::filesystem::path(visits[0].path).filename().string();
    EXPECT_EQ(name.rfind("znq-warm-", 0), 0u) << name;
    EXPECT_EQ(std::filesystem::path(visits[0].path).parent_path(), std::filesystem::path(home.tempDir().toStdString()));
    EXPECT_TRUE(visits[0].existed);
    EXPECT_EQ(visits[0].size, 44u + 4800u * 2u) << "4800 16-bit samples after a plain header";
    EXPECT_FALSE(std::filesystem::exists(visits[0].path));
    EXPECT_TRUE(engine.assetsReady());
}

// Work handed to the workers when the engine goes (a quit during the warm-up and a dictation):
// the workers finish it and its coroutines resume from the event loop afterwards, touching
// nothing of the engine.
TEST_F(SpeechEngineTest, WorkUnderWayWhenTheEngineGoesEndsWithoutTouchingIt)
{
    auto doomed = std::make_unique<SpeechEngine>(recognizer);
    auto warmed = launch(doomed->prewarm());
    const std::string path = (home.tempDir() + "/znq-test.wav").toStdString();
    std::ofstream(path) << "x";
    auto transcribed = launch(doomed->transcribe(path));
    auto stream = std::make_shared<LiveAudioStream>(AudioFormat { 48000 });
    auto started = launch(doomed->startStreaming(stream, AudioFormat { 48000 }));
    doomed.reset(); // the workers run their asset checks before they are joined
    ASSERT_TRUE(pumpUntilAnswered([&] { return *warmed && *started && transcribed->has_value(); }));
    EXPECT_EQ(recognizer->liveDecodesStarted(), 0);
    EXPECT_TRUE(recognizer->fileVisits().empty());
}

} // namespace
} // namespace sayloft
