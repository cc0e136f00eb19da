/*
 * Drives AudioRecorder through whole recordings against a fake sound system, with a clock that
 * moves only when a test advances it. A recording goes through start, buffers delivered by the
 * fake device, stop, the queued blocking part of the stop, and settleStop, in that order; the
 * fixture holds the queue back so that tests can act between the last steps. Results are read from
 * the live stream, the kept buffers, the device's counters and the captured log lines. One capture
 * serves many recordings, so much of the checking is about when it is reused, torn down or opened
 * again.
 */
#include "audio/AudioRecorder.h"
#include "platform/base/Log.h"
#include "platform/SystemWake.h"
#include "support/FakeAudioSystem.h"
#include "support/FakeClock.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

#include <cmath>

#include <algorithm>
#include <string>
#include <vector>

using namespace sayloft;
using namespace sayloft::testing;

namespace {

// The log sink is a plain function pointer and cannot carry a fixture with it, so this global
// points at the lines of the running test and is null between tests.
std::vector<std::string>* gLines = nullptr;

void captureLine(applog::Level, std::string_view line)
{
    if (gLines)
        gLines->emplace_back(line);
}

// Both parameters are references kept across the suspension, so the recorder and the flag have to
// outlive the task.
QCoro::Task<void> awaitStopThenMark(AudioRecorder& recorder, bool& resumed)
{
    co_await recorder.awaitStop();
    resumed = true;
}

class AudioRecorderTest : public ::testing::Test {
protected:
    // The order matters: the sink is in place before the recorder exists, the queue's address is
    // taken before ownership moves, and lastCapture is read after the recorder has been
    // constructed. The USB microphone is the default source, yet a recorder left at its initial
    // selection records from the built-in one.
    AudioRecorderTest()
    {
        gLines = &lines;
        applog::setSinkForTesting(&captureLine);
        audio.list.sources = {FakeAudioSystem::usbMic(), FakeAudioSystem::builtInMic()};
        audio.list.defaultName = FakeAudioSystem::usbMic().name;
        auto queue = std::make_unique<ManualStopQueue>();
        stopQueue = queue.get();
        recorder = std::make_unique<AudioRecorder>(audio, std::move(queue), &wake);
        device = audio.lastCapture;
    }

    ~AudioRecorderTest() override
    {
        // The recorder goes first, while the sink and the line buffer are still there for anything
        // it logs on its way out.
        recorder.reset();
        applog::setSinkForTesting(nullptr);
        gLines = nullptr;
    }

    int linesContaining(const std::string& text) const
    {
        // Matches a part of the line, so a short text counts every longer variant: "capture
        // session invalidated" counts teardowns for any reason.
        return static_cast<int>(std::count_if(lines.begin(), lines.end(),
                                               [&](const std::string& line) { return line.find(text) != std::string::npos; }));
    }

    // Uses EXPECT because ASSERT cannot be used in a function that returns a value; after a
    // failure the returned stream may be null. A printed code of -1 means that the result carried
    // no error.
    std::shared_ptr<LiveAudioStream> startOrFail(std::function<void()> onFirstAudio = {})
    {
        auto result = recorder->start(clock.uptime(), std::move(onFirstAudio));
        EXPECT_TRUE(result) << (result.error ? result.error->code : -1);
        return result.stream;
    }

    // A whole recording: start, one buffer of sound, stop, settle.
    void recordOnce()
    {
        // The tone matters: a recording that kept no buffer would have its capture torn down at
        // the settle, and the next start would open the device again. runAll has to come before
        // settleStop, which refuses while the blocking part has not run.
        startOrFail();
        device->deliverTone(480);
        recorder->stop(true);
        stopQueue->runAll();
        recorder->settleStop();
    }

    FakeClock clock;
    std::vector<std::string> lines;
    FakeAudioSystem audio;
    SystemWake wake;
    // Borrowed, like device below: the recorder owns the queue, so this pointer must not be used
    // once the recorder is gone. The recorder is declared after audio and wake, which it was
    // given, and so is destroyed before them.
    ManualStopQueue* stopQueue = nullptr;
    std::unique_ptr<AudioRecorder> recorder;
    FakeCaptureDevice* device = nullptr;
};

TEST_F(AudioRecorderTest, ReusesTheCaptureForTheSameDeviceAndRebuildsAfterWake)
{
    recordOnce();
    recordOnce();
    EXPECT_EQ(device->openCount, 1);
    EXPECT_EQ(linesContaining("mic capture configured: PulseAudio 48000.000000Hz mono float (device Built-in Audio Analog Stereo)"), 1);
    // The generation counts recordings, not openings of the device: two recordings over one open
    // capture give 2.
    EXPECT_EQ(recorder->captureGeneration(), 2);

    // The wake only drops the configured capture. The device is opened again by the next start,
    // which takes openCount from 1 to 2.
    emit wake.didWake();
    EXPECT_EQ(linesContaining("capture session invalidated (system wake) — will rebuild on next start"), 1);
    recordOnce();
    EXPECT_EQ(device->openCount, 2);
    EXPECT_EQ(linesContaining("mic capture configured"), 2);
}

TEST_F(AudioRecorderTest, RebuildsWhenTheResolvedDeviceChanges)
{
    recordOnce();
    recorder->microphoneSelection = MicrophoneSelection::device(QString::fromStdString(FakeAudioSystem::usbMic().name));
    recordOnce();
    EXPECT_EQ(device->openCount, 2);
    EXPECT_EQ(device->openedSource->name, FakeAudioSystem::usbMic().name);
    EXPECT_EQ(recorder->deviceID(), QString::fromStdString(FakeAudioSystem::usbMic().name));
    EXPECT_EQ(recorder->deviceName(), "Yeti Stereo Microphone");
    // The format follows the source's own rate, 44100 Hz for this microphone, instead of staying
    // at the 48000 Hz of the first recording.
    EXPECT_EQ(recorder->hardwareFormat(), AudioFormat{44100});
}

TEST_F(AudioRecorderTest, RecordsTheRouteAroundABluetoothDefault)
{
    struct Case {
        const char* name;
        MicrophoneSelection selection;
        std::string expectedDevice;
        bool substituted;
        bool viaBluetooth;
    };
    const auto headset = FakeAudioSystem::bluetoothHeadset();
    const auto builtIn = FakeAudioSystem::builtInMic();
    const Case cases[] = {
        {"built-in bypasses the headset", MicrophoneSelection::builtIn(), builtIn.name, true, false},
        {"system records from the headset", MicrophoneSelection::systemDefault(), headset.name, false, true},
        {"device chooses the headset", MicrophoneSelection::device(QString::fromStdString(headset.name)), headset.name, false, true},
    };
    // One recorder goes through all the cases, so a flag set by one start has to be cleared by the
    // next: the first case substitutes, the second must not report it any more.
    audio.list.sources = {headset, builtIn};
    audio.list.defaultName = headset.name;
    for (const auto& c : cases) {
        lines.clear();
        recorder->microphoneSelection = c.selection;
        recordOnce();
        EXPECT_EQ(device->openedSource->name, c.expectedDevice) << c.name;
        EXPECT_EQ(recorder->didSubstituteBuiltInMic(), c.substituted) << c.name;
        EXPECT_EQ(recorder->bypassedDeviceName(), c.substituted ? std::optional<QString>("Headset Pro") : std::nullopt) << c.name;
        EXPECT_EQ(recorder->didRecordViaBluetooth(), c.viaBluetooth) << c.name;
        EXPECT_EQ(linesContaining("mic substituted built-in for bluetooth default"), c.substituted ? 1 : 0) << c.name;
    }
    // The substitution is logged at every start, also without a rebuild.
    lines.clear();
    // The loop ended on the headset, so the first of these recordings changes the device and the
    // second reuses it. Two log lines show that the message does not depend on a rebuild.
    recorder->microphoneSelection = MicrophoneSelection::builtIn();
    recordOnce();
    recordOnce();
    EXPECT_EQ(linesContaining("mic substituted built-in for bluetooth default"), 2);
}

TEST_F(AudioRecorderTest, FailsWithoutAMicrophoneAndNeverFallsBackFromAnExplicitDevice)
{
    struct Case {
        const char* name;
        MicrophoneSelection selection;
        std::vector<AudioSourceInfo> sources;
    };
    // Two of the cases offer a working built-in microphone and still fail: neither an explicit
    // device nor the system default is replaced by another source when it is missing.
    const Case cases[] = {
        {"disconnected device", MicrophoneSelection::device("alsa_input.gone"), {FakeAudioSystem::builtInMic()}},
        {"no sound server or no source", MicrophoneSelection::builtIn(), {}},
        {"system default missing", MicrophoneSelection::systemDefault(), {FakeAudioSystem::builtInMic()}},
    };
    for (const auto& c : cases) {
        lines.clear();
        audio.list.sources = c.sources;
        audio.list.defaultName.reset();
        recorder->microphoneSelection = c.selection;
        auto result = recorder->start(clock.uptime());
        EXPECT_FALSE(result) << c.name;
        ASSERT_TRUE(result.error) << c.name;
        EXPECT_EQ(result.error->recorderError, AudioRecorder::RecorderError::noMicrophone) << c.name;
        EXPECT_EQ(result.error->code, 2) << c.name;
        EXPECT_EQ(linesContaining("no default audio capture device — mic not available"), 1) << c.name;
        // The source is looked up before anything is opened, so the count stays 0 through all the
        // cases.
        EXPECT_EQ(device->openCount, 0) << c.name;
        EXPECT_FALSE(recorder->isRecording()) << c.name;
    }
}

TEST_F(AudioRecorderTest, OpeningFailuresLeaveTheCaptureUnconfigured)
{
    // The two failures are reported differently. A missing source becomes the recorder's own
    // noMicrophone error; any other failure passes on the sound system's code and text, with
    // recorderError left empty.
    device->openResult = {AudioCaptureDevice::OpenStatus::sourceMissing, 0, {}};
    auto missing = recorder->start(clock.uptime());
    ASSERT_TRUE(missing.error);
    EXPECT_EQ(missing.error->recorderError, AudioRecorder::RecorderError::noMicrophone);

    device->openResult = {AudioCaptureDevice::OpenStatus::failed, 111, "Connection refused"};
    auto failed = recorder->start(clock.uptime());
    ASSERT_TRUE(failed.error);
    EXPECT_EQ(failed.error->recorderError, std::nullopt);
    EXPECT_EQ(failed.error->code, 111);
    EXPECT_EQ(failed.error->description, "Connection refused");
    EXPECT_EQ(linesContaining("capture input setup failed: Connection refused"), 1);

    device->openResult = {AudioCaptureDevice::OpenStatus::opened, 0, {}};
    recordOnce();
    EXPECT_EQ(device->openCount, 3) << "each start tried again";
}

TEST_F(AudioRecorderTest, ACaptureThatDoesNotRunFailsTheStartButStaysConfigured)
{
    // Opening succeeds and only running fails. The configured capture is kept, so the later
    // recording finds it open and openCount stays at 1.
    device->startSucceeds = false;
    bool called = false;
    auto result = recorder->start(clock.uptime(), [&] { called = true; });
    ASSERT_TRUE(result.error);
    EXPECT_EQ(result.error->recorderError, AudioRecorder::RecorderError::noMicrophone);
    EXPECT_FALSE(recorder->isRecording());

    device->startSucceeds = true;
    recordOnce();
    EXPECT_FALSE(called) << "the failed start's callback was dropped";
    EXPECT_EQ(device->openCount, 1);
}

TEST_F(AudioRecorderTest, AStartThatRecordsNothingLeavesTheLastRecordingAndItsGeneration)
{
    // The last recording's stop is still in flight when the next start comes: the start settles
    // it, and until the new capture runs, that recording is what a run still settling it takes.
    enum class Refusal { silentSourceRefused, captureDoesNotRun, noMicrophone, lastStopStillInFlight };
    struct Case {
        const char* name;
        Refusal refusal;
        std::optional<AudioRecorder::RecorderError> error;
    };
    const Case cases[] = {
        {"a muted source, refused", Refusal::silentSourceRefused, AudioRecorder::RecorderError::silentSource},
        {"the capture does not run", Refusal::captureDoesNotRun, AudioRecorder::RecorderError::noMicrophone},
        {"no microphone", Refusal::noMicrophone, AudioRecorder::RecorderError::noMicrophone},
        {"the last stop is still in flight", Refusal::lastStopStillInFlight, AudioRecorder::RecorderError::noMicrophone},
    };
    const auto sources = audio.list.sources;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        startOrFail();
        device->deliverTone(480);
        // The queued job is not run, so this stop is still in flight when the start under test
        // comes.
        recorder->stop(false);
        const int generation = recorder->captureGeneration();
        const CapturedAudio last = recorder->capturedAudio();
        ASSERT_EQ(last.buffers.size(), 1u);

        auto silent = AudioRecorder::SilentSource::record;
        switch (c.refusal) {
        case Refusal::silentSourceRefused:
            for (auto& source : audio.list.sources)
                source.muted = true;
            silent = AudioRecorder::SilentSource::refuse;
            break;
        case Refusal::captureDoesNotRun: device->startSucceeds = false; break;
        case Refusal::noMicrophone: audio.list.sources.clear(); break;
        case Refusal::lastStopStillInFlight:
            // Reports that the wait ran out, without running the job, so the old stop cannot be
            // settled.
            stopQueue->onDrain = [](ManualStopQueue&, double) { return false; };
            break;
        }
        const int startsBefore = device->startCount;
        const auto refused = recorder->start(clock.uptime(), {}, silent);
        ASSERT_FALSE(refused);
        EXPECT_EQ(refused.error->recorderError, c.error);
        // A refused start must not advance the generation: code that remembers the number of its
        // recording would otherwise take the kept audio for that of another.
        EXPECT_EQ(recorder->captureGeneration(), generation);
        const CapturedAudio kept = recorder->capturedAudio();
        ASSERT_EQ(kept.buffers.size(), 1u);
        // Compares the pointers, so the very same buffer has to be kept, not an equal copy.
        EXPECT_EQ(kept.buffers[0], last.buffers[0]);
        EXPECT_EQ(kept.inputFormat, last.inputFormat);
        if (c.refusal == Refusal::silentSourceRefused) {
            EXPECT_EQ(device->startCount, startsBefore) << "refused before the capture starts";
        }

        // Brings the recorder back to idle with working sources. In the last case the stop really
        // is still pending here; the hook has to go before the next case starts.
        stopQueue->onDrain = nullptr;
        stopQueue->runAll();
        recorder->settleStop();
        audio.list.sources = sources;
        device->startSucceeds = true;
    }

    // Asked to record a muted source (the Accuracy Lab), the start goes on and reports it.
    for (auto& source : audio.list.sources)
        source.muted = true;
    const int generation = recorder->captureGeneration();
    startOrFail();
    EXPECT_EQ(recorder->sourceSilence(), MicrophoneSilence::muted);
    EXPECT_EQ(recorder->captureGeneration(), generation + 1);
    EXPECT_EQ(recorder->capturedBufferCount(), 0u) << "the new recording starts empty";
}

TEST_F(AudioRecorderTest, ANativeRateOfZeroIsCapturedAt48kHz)
{
    audio.list.sources = {FakeAudioSystem::builtInMic(0)};
    startOrFail();
    // The reported format and the rate asked of the device have to agree, so both are checked.
    EXPECT_EQ(recorder->hardwareFormat(), AudioFormat{48000});
    EXPECT_EQ(device->openedRate, 48000);
}

TEST_F(AudioRecorderTest, DropsLeadingDeadAirAndReportsFirstAudioOnce)
{
    // Declared apart from the call because the callback uses it. The callback runs at a later
    // delivery, when the stream has been assigned.
    std::shared_ptr<LiveAudioStream> stream;
    int firstAudioCalls = 0;
    std::size_t yieldedBeforeCallback = 0;
    stream = startOrFail([&] {
        ++firstAudioCalls;
        yieldedBeforeCallback = stream->takeAvailable().size();
    });
    // The clock and the audio are moved separately: 0.3 s of clock gives startupMs 300, and 30
    // buffers of 480 frames at 48 kHz give 300 ms of dropped silence.
    clock.advance(0.3);
    for (int i = 0; i < 30; ++i)
        device->deliverSilence(480);
    EXPECT_EQ(recorder->capturedBufferCount(), 0u);
    EXPECT_EQ(firstAudioCalls, 0);
    // The drop is logged once, when the first sound ends it, not while the silence is still going
    // on.
    EXPECT_EQ(linesContaining("dead air"), 0);

    device->deliverTone(480);
    device->deliverSilence(480); // kept: the recording has real audio now
    device->deliverTone(480);

    EXPECT_EQ(recorder->droppedZeroMs(), 300);
    EXPECT_EQ(linesContaining("capture dropped 300ms of leading dead air"), 1);
    EXPECT_EQ(firstAudioCalls, 1);
    EXPECT_EQ(yieldedBeforeCallback, 1u) << "the first buffer is yielded before the callback";
    EXPECT_EQ(recorder->capturedBufferCount(), 3u);
    EXPECT_EQ(recorder->startupMs(), 300);
}

TEST_F(AudioRecorderTest, EachRecordingHasItsOwnFirstAudioAndDeadAirCount)
{
    int firstCalls = 0;
    startOrFail([&] { ++firstCalls; });
    device->deliverSilence(480);
    device->deliverTone(480);
    device->deliverTone(480);
    recorder->stop(true);
    stopQueue->runAll();
    recorder->settleStop();
    ASSERT_EQ(firstCalls, 1);
    // One silent buffer of 480 frames at 48 kHz is 10 ms.
    ASSERT_EQ(recorder->droppedZeroMs(), 10);

    // The next recording drops its own leading silence and calls only its own callback.
    int secondCalls = 0;
    startOrFail([&] { ++secondCalls; });
    // The start itself clears the figures of the last recording; -1 stands for no audio heard yet.
    EXPECT_EQ(recorder->startupMs(), -1);
    EXPECT_EQ(recorder->droppedZeroMs(), 0);
    clock.advance(0.05);
    device->deliverSilence(480);
    device->deliverSilence(480);
    EXPECT_EQ(recorder->capturedBufferCount(), 0u) << "leading silence of the new recording is dropped again";
    device->deliverTone(480);
    device->deliverTone(480);
    EXPECT_EQ(firstCalls, 1);
    EXPECT_EQ(secondCalls, 1);
    // Two silent buffers make 20 ms by their samples, while the startup below is 50 ms by the
    // clock: the two figures are measured independently.
    EXPECT_EQ(recorder->droppedZeroMs(), 20);
    EXPECT_EQ(recorder->startupMs(), 50);
    EXPECT_EQ(recorder->capturedBufferCount(), 2u);
}

TEST_F(AudioRecorderTest, MeasuresStartupFromTheStartAndLiveTimeFromTheRequest)
{
    // The request lies 0.5 s before the start and the first sound 0.1234 s after it. Startup is
    // therefore 123 ms and live time 500 + 123.4, given as 623 ms; fractions are dropped.
    const double requestedAt = clock.uptime();
    clock.advance(0.5);
    ASSERT_TRUE(recorder->start(requestedAt));
    clock.advance(0.1234);
    EXPECT_EQ(recorder->startupMs(), -1);
    device->deliverTone(480);
    EXPECT_EQ(recorder->startupMs(), 123);
    EXPECT_EQ(recorder->micLiveMs(), 623);
}

TEST_F(AudioRecorderTest, ABufferWhoseOnlySoundIsItsLastSampleIsRealAudio)
{
    startOrFail();
    std::vector<float> samples(480, 0.0f);
    // Silence means exact zeros, not a low level, so even this tiny value counts as sound. The 479
    // zeros before it last 9.98 ms, which is reported as 9.
    samples.back() = 1e-7f;
    device->deliver(samples);
    ASSERT_EQ(recorder->capturedBufferCount(), 1u);
    EXPECT_EQ(recorder->capturedAudio().buffers.front()->samples, std::vector<float>{ 1e-7f })
        << "the recording starts at its first sample of sound";
    EXPECT_EQ(recorder->droppedZeroMs(), 9);
}

// The recording starts at its first sample of sound however the sound server cuts the audio
// into buffers, so the recogniser hears the same samples from the same start.
TEST_F(AudioRecorderTest, TheRecordingStartsAtTheSameSampleWhateverTheBufferSizes)
{
    // This local vector hides the fixture's audio member within the test. Its first 1000 samples
    // are zero.
    std::vector<float> audio(4800, 0.0f);
    for (std::size_t i = 1000; i < audio.size(); ++i)
        audio[i] = 0.25f * static_cast<float>(std::sin(static_cast<double>(i) / 7.0)) + 0.01f;
    const auto kept = [&](std::size_t frames) {
        startOrFail();
        // The cuts place the first sound differently: with 480 frames it lies 40 samples into the
        // third buffer, with 1024 it lies 1000 samples into the first. The min keeps the last,
        // shorter buffer inside the vector, for example 390 frames when cutting by 441.
        for (std::size_t at = 0; at < audio.size(); at += frames)
            device->deliver(std::vector<float>(audio.begin() + static_cast<std::ptrdiff_t>(at),
                audio.begin() + static_cast<std::ptrdiff_t>(std::min(at + frames, audio.size()))));
        std::vector<float> joined;
        for (const auto& buffer : recorder->capturedAudio().buffers)
            joined.insert(joined.end(), buffer->samples.begin(), buffer->samples.end());
        recorder->stop(true);
        stopQueue->runAll();
        recorder->settleStop();
        return joined;
    };
    const std::vector<float> expected(audio.begin() + 1000, audio.end());
    for (std::size_t frames : { 480u, 441u, 1024u, 4800u }) {
        EXPECT_EQ(kept(frames), expected) << frames << " frames a buffer";
        // 1000 zeros at 48 kHz last 20.8 ms, reported as 20 whether they came as whole buffers, a
        // part of one, or both.
        EXPECT_EQ(recorder->droppedZeroMs(), 20) << frames << " frames a buffer";
    }
}

TEST_F(AudioRecorderTest, PureSilenceYieldsNothingAndTearsTheCaptureDownAtSettle)
{
    bool called = false;
    auto stream = startOrFail([&] { called = true; });
    for (int i = 0; i < 10; ++i)
        device->deliverSilence(480);
    recorder->stop(true);
    stopQueue->runAll();
    recorder->settleStop();

    EXPECT_FALSE(called);
    EXPECT_TRUE(stream->isFinished());
    EXPECT_TRUE(stream->takeAvailable().empty());
    // Ten buffers did arrive, but all were dropped as leading silence. The settle goes by what was
    // kept, and takes a recording with nothing kept as a sign of a dead capture.
    EXPECT_EQ(linesContaining("capture produced ZERO buffers — session is dead, forcing rebuild"), 1);
    EXPECT_EQ(linesContaining("capture session invalidated (zero buffers)"), 1);

    recordOnce();
    EXPECT_EQ(device->openCount, 2) << "the next start builds the capture afresh";
}

TEST_F(AudioRecorderTest, StopIsIgnoredWhileIdleAndWhenRepeated)
{
    recorder->stop(false);
    EXPECT_TRUE(stopQueue->jobs.empty());
    EXPECT_FALSE(recorder->stopInFlight());

    startOrFail();
    device->deliverTone(480);
    recorder->stop(false);
    // The second stop is ignored although it asks for an immediate finish: one recording queues
    // one job.
    recorder->stop(true);
    EXPECT_EQ(stopQueue->jobs.size(), 1u);
    EXPECT_TRUE(recorder->stopInFlight());
    EXPECT_TRUE(recorder->isRecording()) << "recording until settled";
}

TEST_F(AudioRecorderTest, BuffersOfTheStopStillReachTheStreamForAQuarterSecondMore)
{
    auto stream = startOrFail();
    device->deliverTone(480);
    recorder->stop(false);
    device->deliverTone(480); // the capture has not stopped yet
    EXPECT_EQ(stream->takeAvailable().size(), 2u);

    // The two steps lie on either side of the limit: 0.29 s after the stop the stream is still
    // open, 0.31 s after it has ended. The stop job has not run, so the end comes from the clock
    // alone.
    clock.advance(0.29);
    EXPECT_FALSE(stream->isFinished());
    clock.advance(0.02);
    EXPECT_TRUE(stream->isFinished()) << "ends 0.3 s after the stop even before the settle";
    EXPECT_TRUE(recorder->stopInFlight());
}

// Every sample the stream carried, in order.
std::vector<float> streamed(LiveAudioStream& stream)
{
    std::vector<float> all;
    // next(0) does not wait. The loop ends when no buffer is ready, whether the stream is finished
    // or only empty for now, so callers check isFinished() separately. Reading takes the buffers
    // out of the stream.
    while (auto next = stream.next(0).buffer)
        all.insert(all.end(), next->samples.begin(), next->samples.end());
    return all;
}

// Joins the buffers so that recordings are compared by their samples, however they were cut into
// buffers.
std::vector<float> kept(const CapturedAudio& audio)
{
    std::vector<float> all;
    for (const auto& buffer : audio.buffers)
        all.insert(all.end(), buffer->samples.begin(), buffer->samples.end());
    return all;
}

TEST_F(AudioRecorderTest, HowLongTheKeyStaysDownAfterTheLastWordChangesNothingHeard)
{
    // 48 kHz buffers of 10 ms; the source delivers exact zeros once the speaker stops.
    const std::vector<float> word(480, 0.5f);
    const auto record = [&](int zeroBuffersBeforeKeyUp, bool finishNow) {
        auto stream = startOrFail();
        device->deliver(word);
        // At 300 ms this pause is longer than the 0.2 s tail. The part beyond the tail is held
        // back at first and has to be handed on when the next word arrives, or the pause would
        // shrink.
        device->deliverSilence(480 * 30); // a pause between words keeps its length
        device->deliver(word);
        for (int i = 0; i < zeroBuffersBeforeKeyUp; ++i)
            device->deliverSilence(480);
        recorder->stop(finishNow);
        for (int i = 0; i < 30; ++i) // the 0.3 s the stream still takes in
            device->deliverSilence(480);
        // Moved only after the silence was delivered, so those 30 buffers arrive while a stream
        // stopped without finishNow is still open; this step then takes it past its 0.3 s.
        clock.advance(0.31);
        stopQueue->runAll();
        recorder->settleStop();
        std::vector<float> heard = streamed(*stream);
        EXPECT_TRUE(stream->isFinished());
        EXPECT_EQ(kept(recorder->capturedAudio()), heard) << "the recording is what the stream was given";
        return heard;
    };

    // The expected recording is a word of 480 samples, the pause of 14400, the second word of 480
    // and a tail of 9600, 24960 samples in all.
    std::vector<float> expected(480, 0.5f);
    expected.resize(480 + 480 * 30, 0.0f);
    expected.resize(expected.size() + 480, 0.5f);
    expected.resize(expected.size() + 9600, 0.0f); // the 0.2 s tail
    for (int zeros : { 0, 20, 150 }) {
        SCOPED_TRACE(zeros);
        const std::vector<float> heard = record(zeros, false);
        ASSERT_EQ(heard.size(), expected.size());
        EXPECT_TRUE(heard == expected);
    }
    // Only the longest case matches: 150 buffers before the key-up and 30 after it are 1800 ms of
    // silence, of which 200 ms stay. The other two cut 100 ms and 300 ms.
    EXPECT_EQ(linesContaining("capture cut 1600ms of trailing dead air"), 1);

    // Stopped at once a moment after the last word: the short silence there is all there is.
    const std::vector<float> quick = record(5, true);
    // Five buffers are 50 ms, less than the tail, so nothing is cut and nothing is padded up to
    // 0.2 s. The 30 buffers after the stop came too late, as finishNow had already ended the
    // stream.
    EXPECT_EQ(quick.size(), 480u * 32 + 480u * 5);
}

TEST_F(AudioRecorderTest, BeforeTheKeyUpTheStreamHasEverythingButTheSilenceBeyondTheTail)
{
    // The decoder works through the tail while the key is down, not after the key-up; the
    // stop adds nothing.
    const std::vector<float> word(480, 0.5f);
    auto stream = startOrFail();
    device->deliver(word);
    for (int i = 0; i < 50; ++i) // 0.5 s of an idle source
        device->deliverSilence(480);
    std::vector<float> expected = word;
    expected.resize(expected.size() + 9600, 0.0f);
    // Of the 24000 silent samples delivered, 9600 have been passed on and 14400 are held back,
    // since no further sound has come to release them.
    const std::vector<float> beforeKeyUp = streamed(*stream);
    ASSERT_EQ(beforeKeyUp.size(), expected.size());
    EXPECT_TRUE(beforeKeyUp == expected);

    recorder->stop(true);
    stopQueue->runAll();
    recorder->settleStop();
    EXPECT_TRUE(streamed(*stream).empty());
    EXPECT_TRUE(stream->isFinished());
    EXPECT_EQ(kept(recorder->capturedAudio()), expected);
}

TEST_F(AudioRecorderTest, NothingCapturedAfterTheStreamEndedIsKept)
{
    auto stream = startOrFail();
    device->deliverTone(480);
    recorder->stop(true);
    // With finishNow the stream is closed before this tone comes, so the recording leaves it out
    // as well; after a plain stop the same tone would be kept.
    device->deliverTone(480); // the capture has not stopped yet
    stopQueue->runAll();
    recorder->settleStop();
    EXPECT_EQ(recorder->capturedBufferCount(), 1u);
    EXPECT_EQ(streamed(*stream).size(), 480u);
}

TEST_F(AudioRecorderTest, StopWithFinishNowEndsTheStreamAtOnce)
{
    auto stream = startOrFail();
    device->deliverTone(480);
    recorder->stop(true);
    // Audio already queued is handed out before the end is reported, so finishing at once loses
    // nothing captured earlier.
    EXPECT_EQ(stream->next(0).buffer != nullptr, true);
    EXPECT_TRUE(stream->next(0).finished);
}

TEST_F(AudioRecorderTest, SettleCompletesTheStopOnlyAfterItsBlockingPart)
{
    startOrFail();
    device->deliverTone(480);
    // The hook runs inside the blocking part of the stop and is the only thing that moves the
    // clock here, so its 0.25 s is what lastStopMs reports as 250.
    device->onStopRunning = [this] { clock.advance(0.25); };
    recorder->stop(false);

    recorder->settleStop();
    EXPECT_TRUE(recorder->stopInFlight()) << "a settle before the capture stopped is refused";
    EXPECT_TRUE(recorder->isRecording());

    stopQueue->runAll();
    recorder->settleStop();
    EXPECT_FALSE(recorder->stopInFlight());
    EXPECT_FALSE(recorder->isRecording());
    EXPECT_EQ(recorder->lastStopMs(), 250);
    EXPECT_EQ(device->stopCount, 1);
}

TEST_F(AudioRecorderTest, AwaitStopResumesWhenTheStopHasRun)
{
    bool resumed = false;
    // The coroutine runs at once up to its first suspension. With no stop to wait for it does not
    // suspend, so the flag is set without a turn of the event loop.
    auto immediate = awaitStopThenMark(*recorder, resumed);
    EXPECT_TRUE(resumed) << "no stop in flight: returns at once";

    startOrFail();
    device->deliverTone(480);
    recorder->stop(true);
    resumed = false;
    auto waiting = awaitStopThenMark(*recorder, resumed);
    processEvents();
    EXPECT_FALSE(resumed);
    stopQueue->runAll();
    processEvents();
    EXPECT_TRUE(resumed);
    // awaitStop waits for the blocking part only; settling is still up to the caller.
    recorder->settleStop();
    EXPECT_FALSE(recorder->stopInFlight());
}

TEST_F(AudioRecorderTest, StartWaitsForAStopInFlightForAtMostTwoSeconds)
{
    startOrFail();
    device->deliverTone(480);
    recorder->stop(false);

    // The old stop does not finish in time: the start is refused, the stop stays in flight.
    stopQueue->onDrain = [this](ManualStopQueue&, double limit) {
        clock.advance(limit);
        return false;
    };
    auto refused = recorder->start(clock.uptime());
    ASSERT_TRUE(refused.error);
    EXPECT_EQ(refused.error->recorderError, AudioRecorder::RecorderError::noMicrophone);
    // The start waits once, for 2 s, and does not try again.
    EXPECT_EQ(stopQueue->drainLimits, std::vector<double>{2.0});
    EXPECT_EQ(linesContaining("capture start refused — previous stop still in flight after 2s"), 1);
    EXPECT_TRUE(recorder->stopInFlight());
    EXPECT_EQ(recorder->captureGeneration(), 1);

    // It finishes after one second: the old recording is settled first, then the new one starts.
    stopQueue->onDrain = [this](ManualStopQueue& queue, double) {
        clock.advance(1.0);
        queue.runAll();
        return true;
    };
    auto stream = startOrFail();
    ASSERT_TRUE(stream);
    EXPECT_EQ(recorder->captureGeneration(), 2);
    EXPECT_FALSE(recorder->stopInFlight());
    EXPECT_TRUE(recorder->isRecording());
    EXPECT_EQ(recorder->capturedBufferCount(), 0u) << "the new recording starts empty";
    device->deliverTone(480);
    EXPECT_EQ(stream->takeAvailable().size(), 1u);
}

TEST_F(AudioRecorderTest, TeardownsDuringAStopWaitForTheSettleAndTheLaterReasonWins)
{
    startOrFail();
    device->deliverTone(480);
    recorder->stop(true);
    // The error comes from the device while the stop is pending. It is logged at once, but the
    // teardown is put off, as the capture is still being stopped.
    device->fail("Entity killed");
    processEvents();
    recorder->invalidateSession("session interrupted");
    EXPECT_EQ(linesContaining("capture runtime error: Entity killed"), 1);
    EXPECT_EQ(linesContaining("capture session invalidated"), 0);

    stopQueue->runAll();
    recorder->settleStop();
    // This text matches a teardown for any reason, so a count of 1 shows that the two requests led
    // to a single teardown; the next check shows whose reason it carries.
    EXPECT_EQ(linesContaining("capture session invalidated"), 1);
    EXPECT_EQ(linesContaining("capture session invalidated (session interrupted)"), 1);
    recordOnce();
    EXPECT_EQ(device->openCount, 2);
}

TEST_F(AudioRecorderTest, ARuntimeErrorWhileRecordingTearsDownAndTheNextStartRebuilds)
{
    auto stream = startOrFail();
    QSignalSpy lost(recorder.get(), &AudioRecorder::captureLost);
    device->deliverTone(480);
    EXPECT_FALSE(recorder->lostDuringRecording());
    // An empty description is logged as "unknown".
    device->fail("");
    EXPECT_TRUE(recorder->lostDuringRecording()) << "known at once, before the hop to the main thread";
    processEvents();
    EXPECT_EQ(linesContaining("capture runtime error: unknown"), 1);
    EXPECT_EQ(linesContaining("capture session invalidated (runtime error)"), 1);
    EXPECT_TRUE(recorder->isRecording()) << "the recording simply receives nothing more";
    EXPECT_EQ(lost.count(), 1) << "the owner is told, so it can end the dictation with what was heard";

    recorder->stop(false);
    stopQueue->runAll();
    recorder->settleStop();
    // What was heard before the loss survives it: the one tone is in the stream and in the
    // recording.
    EXPECT_EQ(stream->takeAvailable().size(), 1u);
    EXPECT_TRUE(stream->isFinished());
    EXPECT_EQ(recorder->capturedBufferCount(), 1u);

    // The runtime error has already removed the configured capture and no recording is running, so
    // this interruption causes neither a teardown nor, as the last count shows, another
    // captureLost.
    device->interrupt("source suspended");
    processEvents();
    EXPECT_EQ(linesContaining("capture session invalidated (session interrupted)"), 0) << "nothing configured to tear down";
    recordOnce();
    EXPECT_EQ(device->openCount, 2);
    EXPECT_FALSE(recorder->lostDuringRecording()) << "a new recording starts whole";
    EXPECT_EQ(lost.count(), 1);
}

TEST_F(AudioRecorderTest, TracksRecentAndPeakLoudness)
{
    startOrFail();
    EXPECT_EQ(recorder->levels().peak, 0.0f);
    // A constant signal has its own value as its loudness. After 0.5 and then 0.1, the recent
    // level is that of the latest buffer while the peak stays at 0.5.
    device->deliver(std::vector<float>(100, 0.5f));
    device->deliver(std::vector<float>(100, 0.1f));
    const auto levels = recorder->levels();
    EXPECT_NEAR(levels.recent, 0.1f, 1e-6);
    EXPECT_FLOAT_EQ(levels.peak, 0.5f);
}

TEST_F(AudioRecorderTest, CapturedAudioCanBeCopiedOrTakenAway)
{
    startOrFail();
    device->deliverTone(480);
    device->deliverTone(240);
    const CapturedAudio copy = recorder->capturedAudio();
    EXPECT_EQ(copy.buffers.size(), 2u);
    EXPECT_EQ(copy.inputFormat, AudioFormat{48000});
    const CapturedAudio taken = recorder->takeCapturedAudio();
    EXPECT_EQ(taken.buffers.size(), 2u);
    EXPECT_EQ(recorder->capturedBufferCount(), 0u);
    // The copy still reads its 240-frame buffer after the recorder's own audio was taken away, so
    // it does not depend on the recorder keeping it.
    EXPECT_EQ(copy.buffers[1]->frameLength(), 240u);
}

TEST(AudioRecorderRms, IsTheRootMeanSquareOfTheSamples)
{
    // An empty buffer gives 0 instead of a division by zero, and opposite signs do not cancel. For
    // 3 and 4 the mean square is (9 + 16) / 2 = 12.5; for a single 1 among four samples it is
    // 0.25, whose root is 0.5.
    const struct {
        std::vector<float> samples;
        float expected;
    } cases[] = {
        {{}, 0.0f},
        {{0.5f, -0.5f}, 0.5f},
        {{3.0f, 4.0f}, std::sqrt(12.5f)},
        {{0, 0, 0, 1}, 0.5f},
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(AudioRecorder::rms(AudioPCMBuffer{{48000}, c.samples}), c.expected);
}

} // namespace
