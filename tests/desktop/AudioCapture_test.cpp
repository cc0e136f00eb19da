// The recorder against a real sound server: the rig's virtual microphone is fed a speech
// recording, and what the recorder captured and exported must be that recording.
#include "audio/AudioRecorder.h"
#include "platform/pulse/PulseAudioSystem.h"
#include "platform/base/Clock.h"
#include "platform/base/Log.h"
#include "platform/logind/SystemWakeMonitor.h"
#include "support/FakeClock.h"
#include "support/TestWav.h"

#include <QCoreApplication>
#include <QProcess>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <semaphore>
#include <string>
#include <thread>
#include <vector>

using namespace sayloft;
using namespace sayloft::testing;

namespace {

const char* kSpeech = "/usr/share/pocketsphinx/test/data/goforward.raw";
const char* kRigSource = "rig_microphone";

std::mutex gLinesMutex;
std::vector<std::string> gLines;
void keepLine(applog::Level, std::string_view line)
{
    std::lock_guard lock(gLinesMutex);
    gLines.emplace_back(line);
}
bool logged(const std::string& text)
{
    std::lock_guard lock(gLinesMutex);
    return std::any_of(gLines.begin(), gLines.end(), [&](const std::string& l) { return l.find(text) != std::string::npos; });
}

bool onRig()
{
    return std::getenv("SAYLOFT_RIG_FIFO") && std::getenv("SAYLOFT_RIG_FEED");
}

std::vector<float> readRawSpeech()
{
    std::ifstream in(kSpeech, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<int16_t> samples(bytes.size() / 2);
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<int16_t>(static_cast<uint8_t>(bytes[2 * i]) | (static_cast<uint8_t>(bytes[2 * i + 1]) << 8));
    return toFloat(samples);
}

// Where `part` sits inside `whole`: coarse search on 10 ms loudness envelopes, then a fine
// search around it. Returns the correlation there.
double correlationOfPartWithin(const std::vector<float>& part, const std::vector<float>& whole, long* offset)
{
    constexpr std::size_t kFrame = 160;
    const auto envelope = [](const std::vector<float>& x) {
        std::vector<float> e(x.size() / kFrame);
        for (std::size_t f = 0; f < e.size(); ++f) {
            double sum = 0;
            for (std::size_t i = 0; i < kFrame; ++i)
                sum += std::fabs(x[f * kFrame + i]);
            e[f] = static_cast<float>(sum / kFrame);
        }
        return e;
    };
    // The coarse search weighs by the whole overlap (not normalised per lag), so a lag
    // where only a sliver overlaps cannot look like a match.
    const auto partEnvelope = envelope(part);
    const auto wholeEnvelope = envelope(whole);
    const long parts = static_cast<long>(partEnvelope.size());
    const long wholes = static_cast<long>(wholeEnvelope.size());
    long coarse = 0;
    double coarseBest = -1;
    for (long lag = -parts + 1; lag < wholes; ++lag) {
        double sum = 0;
        for (long i = std::max(0L, -lag); i < parts && i + lag < wholes; ++i)
            sum += static_cast<double>(partEnvelope[i]) * wholeEnvelope[i + lag];
        if (sum > coarseBest) {
            coarseBest = sum;
            coarse = lag;
        }
    }

    double best = -1;
    for (long lag = coarse * static_cast<long>(kFrame) - 400; lag <= coarse * static_cast<long>(kFrame) + 400; ++lag) {
        double ab = 0, aa = 0, bb = 0;
        for (std::size_t i = 0; i < part.size(); ++i) {
            const long j = static_cast<long>(i) + lag;
            if (j < 0 || j >= static_cast<long>(whole.size()))
                continue;
            ab += static_cast<double>(part[i]) * whole[j];
            aa += static_cast<double>(part[i]) * part[i];
            bb += static_cast<double>(whole[j]) * whole[j];
        }
        if (aa > 0 && bb > 0 && ab / std::sqrt(aa * bb) > best) {
            best = ab / std::sqrt(aa * bb);
            *offset = lag;
        }
    }
    return best;
}

TEST(AudioCaptureDesktop, ListsTheRigMicrophoneAndNoMonitor)
{
    if (!onRig())
        GTEST_SKIP() << "needs scripts/desktop-rig.sh";
    const auto inputs = AudioRecorder::availableInputs(AudioSystem::shared());
    ASSERT_EQ(inputs.defaultID, QString(kRigSource));
    bool listed = false;
    for (const auto& input : inputs.inputs) {
        EXPECT_FALSE(input.id.endsWith(".monitor")) << input.id.toStdString();
        listed = listed || input.id == kRigSource;
    }
    EXPECT_TRUE(listed);
}

class AudioCaptureOnRig : public ::testing::TestWithParam<const char*> {};

TEST_P(AudioCaptureOnRig, CapturesAndExportsTheFedSpeech)
{
    if (!onRig())
        GTEST_SKIP() << "needs scripts/desktop-rig.sh";
    const std::vector<float> speech = readRawSpeech();
    ASSERT_GT(speech.size(), 16000u) << "pocketsphinx-testdata is not installed";

    AudioRecorder recorder(AudioSystem::shared(), SystemWakeMonitor::shared());
    recorder.microphoneSelection = *MicrophoneSelection::fromStorageString(GetParam());
    std::atomic<int> firstAudio{0};
    const auto started = recorder.start(sayloft::clock().uptime(), [&] { ++firstAudio; });
    ASSERT_TRUE(started) << (started.error ? started.error->description : "");
    EXPECT_EQ(recorder.deviceID(), kRigSource);
    EXPECT_EQ(recorder.hardwareFormat(), AudioFormat{16000}) << "the source's own rate";

    // Play the recording into the microphone and wait until it has been played.
    QProcess feed;
    feed.start(QString::fromLocal8Bit(std::getenv("SAYLOFT_RIG_FEED")), {"--wait", kSpeech});
    ASSERT_TRUE(feed.waitForStarted(5000));
    ASSERT_TRUE(processEventsUntil([&] { return feed.state() == QProcess::NotRunning; }, 20));
    // The server's buffering: on a loaded machine the last of the speech can take longer than
    // 0.3 s to reach the recorder; waiting longer only adds the rig's silence.
    processEventsUntil([] { return false; }, 1.0);

    recorder.stop(true);
    ASSERT_TRUE(recorder.waitForStop(5.0));
    recorder.settleStop();
    EXPECT_FALSE(recorder.isRecording());
    EXPECT_EQ(firstAudio.load(), 1);
    EXPECT_GE(recorder.startupMs(), 0);

    // The live stream carried what was kept.
    std::size_t liveFrames = 0;
    for (;;) {
        const auto next = started.stream->next(1.0);
        if (next.finished || !next.buffer)
            break;
        liveFrames += next.buffer->frameLength();
    }
    const CapturedAudio audio = recorder.capturedAudio();
    std::size_t keptFrames = 0;
    for (const auto& buffer : audio.buffers)
        keptFrames += buffer->frameLength();
    EXPECT_EQ(liveFrames, keptFrames);
    EXPECT_GE(keptFrames, speech.size());

    const auto exported = AudioRecorder::writeWAV(audio.buffers, audio.inputFormat);
    ASSERT_FALSE(exported.error) << exported.error->description;
    ASSERT_TRUE(exported.file);
    const auto wav = readTestWav(*exported.file);
    std::filesystem::remove(*exported.file);
    ASSERT_TRUE(wav);
    EXPECT_EQ(wav->audioFormat, 1);
    EXPECT_EQ(wav->channels, 1);
    EXPECT_EQ(wav->sampleRate, 16000u);
    EXPECT_EQ(wav->bitsPerSample, 16);

    long offset = 0;
    const double r = correlationOfPartWithin(speech, toFloat(wav->samples), &offset);
    EXPECT_GT(r, 0.95) << "at offset " << offset;
    EXPECT_GE(offset, 0);
}

INSTANTIATE_TEST_SUITE_P(Selections, AudioCaptureOnRig, ::testing::Values("system", "device:rig_microphone"),
                         [](const auto& info) { return std::string(info.index == 0 ? "System" : "Device"); });

// Keeps every frame a capture delivers, from any thread.
class KeepingSink final : public AudioCaptureSink {
public:
    void captureDelivered(const float* samples, std::size_t frames) override
    {
        std::lock_guard lock(mutex_);
        for (std::size_t i = 0; i < frames; ++i)
            kept_.push_back(static_cast<int16_t>(std::lround(samples[i] * 32768.0f)));
    }
    void captureFailed(const std::string&) override {}
    void captureInterrupted(const std::string&) override {}
    std::vector<int16_t> kept() const
    {
        std::lock_guard lock(mutex_);
        return kept_;
    }

private:
    mutable std::mutex mutex_;
    std::vector<int16_t> kept_;
};

// Polls `done` up to `seconds`.
template <typename Done> bool within(double seconds, Done done)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

TEST(AudioCaptureDesktop, WhatTheServerSendsBeforeTheStarterWakesIsKept)
{
    if (!onRig())
        GTEST_SKIP() << "needs scripts/desktop-rig.sh";
    const std::vector<float> speech = readRawSpeech();
    ASSERT_GT(speech.size(), 16000u) << "pocketsphinx-testdata is not installed";
    std::vector<int16_t> head;
    for (std::size_t i = 0; i < 400; ++i)
        head.push_back(static_cast<int16_t>(std::lround(speech[i] * 32768.0f)));

    // The start is held once its stream is ready, as a starter the scheduler has not woken yet:
    // the sound server's thread goes on, and the recording plays before the start goes on.
    PulseAudioSystem system;
    std::binary_semaphore held{0};
    std::binary_semaphore release{0};
    system.holdStartsOnceReady([&] {
        held.release();
        release.try_acquire_for(std::chrono::seconds(60)); // a ceiling, should the test fail on its way
    });
    KeepingSink sink;
    auto capture = system.makeCaptureDevice();
    capture->setSink(&sink);
    AudioSourceInfo source;
    source.name = kRigSource;
    ASSERT_EQ(capture->open(source, 16000).status, AudioCaptureDevice::OpenStatus::opened);
    std::atomic<bool> started{false};
    std::thread starter([&] { started = capture->startRunning(); });

    const bool startHeld = held.try_acquire_for(std::chrono::seconds(10));
    const auto keptHead = [&] {
        const auto kept = sink.kept();
        return std::search(kept.begin(), kept.end(), head.begin(), head.end()) != kept.end();
    };
    if (startHeld) {
        QProcess feed;
        feed.start(QString::fromLocal8Bit(std::getenv("SAYLOFT_RIG_FEED")), {"--wait", kSpeech});
        EXPECT_TRUE(feed.waitForStarted(5000));
        EXPECT_TRUE(feed.waitForFinished(30000));
        // Played: its head reaches the sink while the start is held, or never; 10 s is only a
        // ceiling for a busy machine's sound server thread.
        within(10, keptHead);
    }
    release.release();
    starter.join();
    ASSERT_TRUE(startHeld) << "the start's stream did not become ready";
    EXPECT_TRUE(started);
    capture->stopRunning();
    capture->close();

    // The recording from its first sample: nothing the server sent while the starter slept is lost.
    EXPECT_TRUE(keptHead()) << sink.kept().size() << " frames kept";
}

TEST(AudioCaptureDesktop, TheNextRecordingStartsAfterASilentOne)
{
    if (!onRig())
        GTEST_SKIP() << "needs scripts/desktop-rig.sh";
    AudioRecorder recorder(AudioSystem::shared(), SystemWakeMonitor::shared());
    recorder.microphoneSelection = MicrophoneSelection::systemDefault();

    // The rig feeds digital silence between recordings: nothing is kept.
    ASSERT_TRUE(recorder.start(0));
    processEventsUntil([] { return false; }, 0.3);
    recorder.stop(true);
    ASSERT_TRUE(recorder.waitForStop(5.0));
    recorder.settleStop();
    EXPECT_EQ(recorder.capturedBufferCount(), 0u);
    EXPECT_GE(recorder.droppedZeroMs(), 100);

    // The capture was torn down; the next start builds it again and records.
    ASSERT_TRUE(recorder.start(0));
    QProcess feed;
    feed.start(QString::fromLocal8Bit(std::getenv("SAYLOFT_RIG_FEED")), {"--wait", kSpeech});
    ASSERT_TRUE(feed.waitForStarted(5000));
    ASSERT_TRUE(processEventsUntil([&] { return recorder.capturedBufferCount() > 0; }, 20));
    processEventsUntil([&] { return feed.state() == QProcess::NotRunning; }, 20);
    recorder.stop(true);
    ASSERT_TRUE(recorder.waitForStop(5.0));
    recorder.settleStop();
    EXPECT_GT(recorder.capturedBufferCount(), 0u);
}

TEST(AudioCaptureDesktop, AMicrophoneThatVanishesMidRecordingEndsItWithoutHanging)
{
    if (!onRig())
        GTEST_SKIP() << "needs scripts/desktop-rig.sh";
    // A second pipe source of our own, removed while it is being recorded.
    const QString fifo = QString::fromLocal8Bit(std::getenv("TMPDIR")) + "/vanishing.fifo";
    AudioSystem::shared().sources(); // connected, so hot-plug events arrive
    QSignalSpy plugged(&AudioSystem::shared(), &AudioSystem::sourcesChanged);
    QProcess load;
    load.start("pactl", {"load-module", "module-pipe-source", "source_name=vanishing_mic", "file=" + fifo,
                         "format=s16le", "rate=16000", "channels=1"});
    ASSERT_TRUE(load.waitForFinished(5000));
    const QString moduleIndex = QString::fromLocal8Bit(load.readAllStandardOutput()).trimmed();
    ASSERT_FALSE(moduleIndex.isEmpty());
    EXPECT_TRUE(processEventsUntil([&] { return plugged.count() > 0; }, 5)) << "the new microphone is announced";
    EXPECT_TRUE(AudioRecorder::availableInputs(AudioSystem::shared()).inputs.size() >= 2);

    applog::setSinkForTesting(&keepLine);
    AudioRecorder recorder(AudioSystem::shared(), SystemWakeMonitor::shared());
    recorder.microphoneSelection = MicrophoneSelection::device("vanishing_mic");
    const auto started = recorder.start(0);
    ASSERT_TRUE(started) << (started.error ? started.error->description : "");

    QProcess unload;
    unload.start("pactl", {"unload-module", moduleIndex});
    ASSERT_TRUE(unload.waitForFinished(5000));
    // The failure reaches the recorder, which tears the capture down.
    EXPECT_TRUE(processEventsUntil([] { return logged("capture session invalidated (runtime error)"); }, 5));
    EXPECT_TRUE(logged("capture runtime error: "));

    recorder.stop(true);
    ASSERT_TRUE(recorder.waitForStop(5.0));
    recorder.settleStop();

    // The device is gone: the next start fails cleanly, the default microphone still works.
    const auto again = recorder.start(0);
    ASSERT_FALSE(again);
    EXPECT_EQ(again.error->recorderError, AudioRecorder::RecorderError::noMicrophone);
    recorder.microphoneSelection = MicrophoneSelection::systemDefault();
    const auto fallbackChoice = recorder.start(0);
    ASSERT_TRUE(fallbackChoice);
    recorder.stop(true);
    ASSERT_TRUE(recorder.waitForStop(5.0));
    recorder.settleStop();
    applog::setSinkForTesting(nullptr);
}

} // namespace
