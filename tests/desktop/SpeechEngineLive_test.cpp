// The speech engine at the pace of a real microphone: the recorded utterance fed buffer by
// buffer in real time, and the rig's virtual microphone through the recorder. Real clocks
// and the real 3-second limit.
#include "audio/AudioRecorder.h"
#include "audio/SpeechEngine.h"
#include "platform/base/Clock.h"
#include "platform/logind/SystemWakeMonitor.h"
#include "platform/sphinx/SphinxRecognizer.h"
#include "speech/WrittenFormComposer.h"
#include "support/InstalledRecognizer.h"
#include "support/FakeClock.h"
#include "support/SpeechRecording.h"

#include <QCoreApplication>
#include <QProcess>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <thread>

using namespace sayloft;
using namespace sayloft::testing;

namespace {

template <typename T>
std::optional<T> await(QCoro::Task<T> task, int milliseconds = 20000)
{
    auto slot = std::make_shared<std::optional<T>>();
    [](QCoro::Task<T> t, std::shared_ptr<std::optional<T>> out) -> QCoro::Task<void> { *out = co_await std::move(t); }(
        std::move(task), slot);
    processEventsUntil([&] { return slot->has_value(); }, milliseconds / 1000.0);
    return *slot;
}

void await(QCoro::Task<void> task)
{
    auto done = std::make_shared<bool>(false);
    [](QCoro::Task<void> t, std::shared_ptr<bool> out) -> QCoro::Task<void> {
        co_await std::move(t);
        *out = true;
    }(std::move(task), done);
    processEventsUntil([&] { return *done; }, 20);
}

bool haveSpeechData() { return !loadGoForward().empty() && !SphinxModel::installed().missingPart(); }

TEST(SpeechEngineLive, BuffersAtRealTimePaceGiveTheWords)
{
    if (!haveSpeechData())
        GTEST_SKIP() << "needs pocketsphinx-testdata and pocketsphinx-en-us";
    SpeechEngine engine(sharedInstalledRecognizer());
    await(engine.prewarm());

    // 48 kHz in 10 ms buffers, each yielded when a microphone would deliver it.
    constexpr double rate = 48000;
    const auto buffers = asBuffers(resampledFrom16k(toUnitFloats(loadGoForward()), rate), rate, 480);
    auto stream = std::make_shared<LiveAudioStream>(AudioFormat { rate });
    await(engine.startStreaming(stream, AudioFormat { rate }));
    std::thread microphone([&] {
        auto due = std::chrono::steady_clock::now();
        for (const auto& buffer : buffers) {
            due += std::chrono::milliseconds(10);
            std::this_thread::sleep_until(due);
            stream->yield(buffer);
        }
        stream->finish();
    });
    processEventsUntil([&] { return stream->isFinished(); }, 20);
    microphone.join();

    const auto outcome = await(engine.finishStreaming());
    ASSERT_TRUE(outcome.has_value());
    EXPECT_EQ(*outcome, StreamingFinish::withText(goForwardWords));
}

TEST(SpeechEngineLive, RigMicrophoneThroughTheRecorderGivesTheWords)
{
    if (!std::getenv("SAYLOFT_RIG_FIFO") || !std::getenv("SAYLOFT_RIG_FEED"))
        GTEST_SKIP() << "needs scripts/desktop-rig.sh";
    if (!haveSpeechData())
        GTEST_SKIP() << "needs pocketsphinx-testdata and pocketsphinx-en-us";
    SpeechEngine engine(sharedInstalledRecognizer());
    await(engine.prewarm());

    AudioRecorder recorder(AudioSystem::shared(), SystemWakeMonitor::shared());
    const auto started = recorder.start(sayloft::clock().uptime(), {});
    ASSERT_TRUE(started) << (started.error ? started.error->description : "");
    ASSERT_TRUE(recorder.hardwareFormat().has_value());
    await(engine.startStreaming(started.stream, *recorder.hardwareFormat()));

    QProcess feed;
    feed.start(QString::fromLocal8Bit(std::getenv("SAYLOFT_RIG_FEED")), { "--wait", goForwardPath });
    ASSERT_TRUE(feed.waitForStarted(5000));
    ASSERT_TRUE(processEventsUntil([&] { return feed.state() == QProcess::NotRunning; }, 20));
    processEventsUntil([] { return false; }, 0.3); // the server's buffering

    recorder.stop(true);
    ASSERT_TRUE(recorder.waitForStop(5.0));
    recorder.settleStop();
    const auto outcome = await(engine.finishStreaming());
    ASSERT_TRUE(outcome.has_value());
    // The rig's microphone may still hold audio an earlier test fed it: the sentence must be
    // there whole, maybe after that.
    ASSERT_EQ(outcome->kind, StreamingFinish::Kind::text);
    EXPECT_NE(std::string(outcome->text).find(goForwardWords), std::string::npos) << outcome->text;

    // The same recording through the file fallback. Its 6-second limit is held off here (the
    // unit tests check it on a fake clock): on a busy machine the decode alone may take longer.
    FakeClock noFileLimit;
    const CapturedAudio audio = recorder.capturedAudio();
    const auto exported = AudioRecorder::writeWAV(audio.buffers, audio.inputFormat);
    ASSERT_TRUE(exported.file);
    const auto file = await(engine.transcribe(exported.file->string()));
    std::filesystem::remove(*exported.file);
    ASSERT_TRUE(file.has_value());
    EXPECT_NE(std::string(file->text).find(goForwardWords), std::string::npos) << file->text;
}

} // namespace
