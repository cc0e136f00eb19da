#pragma once
// Records the chosen microphone into memory, one dictation at a time, and hands every
// kept buffer to a live stream for the recogniser at the same time.
//
// Use (main thread):
//   recorder.microphoneSelection = settings.microphoneSelection();
//   auto started = recorder.start(clock().uptime(), onFirstAudio);
//   if (!started) { /* started.error: RecorderError or the platform's error */ }
//   engine.startStreaming(started.stream, *recorder.hardwareFormat());
//   ...
//   recorder.stop(finishStreamNow);
//   co_await recorder.awaitStop();   // or waitForStop(seconds): never unbounded
//   recorder.settleStop();
//   CapturedAudio audio = recorder.capturedAudio();
//
// Leading digital silence is dropped, up to the first sample of sound; the first buffer of
// real sound fires the one-shot callback and fixes the measured start-up time. Trailing
// digital silence beyond a short tail is held back, and cut when the stream ends
// (TrailingSilence); the kept buffers are always exactly what the live stream was given. The capture is
// rebuilt after a runtime error, an interruption, a system wake or a recording that kept no buffer.
#include "audio/AudioPCMBuffer.h"
#include "audio/CapturedAudio.h"
#include "audio/LiveAudioStream.h"
#include "audio/TrailingSilence.h"
#include "platform/AudioCaptureDevice.h"
#include "platform/SystemWake.h"
#include "services/common/MicrophoneSelection.h"

#include <QCoroTask>
#include <QObject>

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace sayloft {

class AudioRecorder : public QObject, private AudioCaptureSink {
    Q_OBJECT
public:
    // The error code callers log is the case's position.
    enum class RecorderError { couldNotBuildBuffer = 0, conversionFailed = 1, noMicrophone = 2, silentSource = 3 };

    // What a start does with a source muted or at zero volume, which delivers only silence.
    enum class SilentSource { record, refuse };

    // What a failed start or export reports: one of ours, or the platform's own error.
    struct Error {
        std::optional<RecorderError> recorderError; // set for our own errors
        int code = 0;                               // the case's position, or the platform's code
        std::string description;                    // the platform's text; empty for ours

        static Error of(RecorderError e) { return Error{e, static_cast<int>(e), {}}; }
        bool operator==(const Error&) const = default;
    };

    struct StartResult {
        std::shared_ptr<LiveAudioStream> stream; // set when the recording started
        std::optional<Error> error;              // set when it did not
        explicit operator bool() const { return stream != nullptr; }
    };

    struct WavResult {
        std::optional<std::filesystem::path> file; // none when too short or absent
        std::optional<Error> error;
    };

    struct Inputs {
        std::vector<MicrophoneInput> inputs;
        std::optional<QString> defaultID;
    };

    struct Levels {
        float recent = 0; // loudness of the last kept buffer
        float peak = 0;   // loudest buffer of the recording
    };

    // Where the blocking part of a stop runs ("com.sayloft.mic-stop"). Replaceable in tests.
    class StopQueue {
    public:
        virtual ~StopQueue() = default;
        virtual void post(std::function<void()> job) = 0;
        // Blocks until every posted job has run or `seconds` passed; true when drained.
        virtual bool drain(double seconds) = 0;
    };

    // A recorder of `audioSystem` with a stop queue of its own, rebuilt after each wake.
    AudioRecorder(AudioSystem& audioSystem, SystemWake& wake, QObject* parent = nullptr);
    // With the caller's stop queue; without `wake`, nothing from outside rebuilds the capture.
    AudioRecorder(AudioSystem& audioSystem, std::unique_ptr<StopQueue> stopQueue, SystemWake* wake = nullptr,
                  QObject* parent = nullptr);
    ~AudioRecorder() override;

    // The microphones of `audioSystem` and the default one, for the settings window.
    static Inputs availableInputs(AudioSystem& audioSystem);
    // The source of `list` a start with `selection` records from; none when it resolves to none.
    static std::optional<AudioSourceInfo> sourceFor(const MicrophoneSelection& selection, const AudioSourceList& list);

    // Starts a recording. `requestedAt` is the uptime (seconds) at which the user asked
    // for it; `onFirstAudio` is called once, on the capture thread, right after the first
    // buffer of real sound was kept and yielded: it must only post work elsewhere (the
    // sound server waits for it). The returned stream carries every kept buffer and its
    // format. Blocks for a bounded time: up to 2 s while a previous stop is still in
    // flight, and the sound server's answers, each limited to a few seconds. A start that
    // records nothing (refused, or its capture did not run) leaves the last recording's buffers
    // and the capture generation as they were.
    StartResult start(double requestedAt, std::function<void()> onFirstAudio = {},
                      SilentSource silentSource = SilentSource::record);
    // Begins a stop and returns at once. The live stream ends now, or 0.3 s later with
    // false (buffers of those 0.3 s still reach it).
    void stop(bool finishStreamNow);
    // Returns once the blocking part of a stop has finished (at once without one).
    QCoro::Task<void> awaitStop();
    // Blocks up to `seconds` for the blocking part of a stop; true when it finished.
    bool waitForStop(double seconds);
    // Completes a stop whose blocking part has finished: ends the stream, checks that the
    // recording kept something, and carries out a teardown asked for during the stop.
    void settleStop();
    // Tears the capture down now or, during a stop, when the stop settles.
    void invalidateSession(const std::string& reason);

    // 16 kHz mono 16-bit WAV of captured buffers in the temporary folder ("znq-" + UUID).
    // Any thread. The caller removes the file.
    static WavResult writeWAV(const std::vector<AudioBufferPtr>& buffers, const std::optional<AudioFormat>& format);

    // The choice used by the next start; the owner sets it before each start.
    MicrophoneSelection microphoneSelection = MicrophoneSelection::builtIn();

    // Read on the main thread.
    std::optional<AudioFormat> hardwareFormat() const { return hardwareFormat_; }
    bool isRecording() const { return isRecording_.load(); }
    bool stopInFlight() const { return stopInFlight_; }
    int lastStopMs() const { return lastStopMs_.load(); }
    int captureGeneration() const { return captureGeneration_; }
    bool didSubstituteBuiltInMic() const { return didSubstituteBuiltInMic_; }
    const std::optional<QString>& bypassedDeviceName() const { return bypassedDeviceName_; }
    bool didRecordViaBluetooth() const { return didRecordViaBluetooth_; }
    // The mute or zero volume of the last start's source when it started: either way it delivers
    // only silence, which never counts as audio.
    MicrophoneSilence sourceSilence() const { return sourceSilence_; }
    const QString& deviceName() const { return deviceName_; }
    // The device key of the start-up history: the source of the last configuration.
    const QString& deviceID() const { return deviceID_; }
    // Milliseconds from the start to the first real audio; -1 until then.
    int startupMs() const { return startupMs_.load(); }
    int micLiveMs() const { return micLiveMs_.load(); }
    // The capture of the current (or last) recording stopped by itself while it ran: its
    // microphone went away or the sound server did. What was kept before stays.
    bool lostDuringRecording() const { return lostDuringRecording_.load(); }
    int droppedZeroMs() const { return droppedZeroMs_.load(); }

    // The kept buffers, read under the recorder's lock.
    std::size_t capturedBufferCount() const;
    CapturedAudio capturedAudio() const;
    // Takes the buffers away, leaving an empty list (the accuracy test).
    CapturedAudio takeCapturedAudio();
    Levels levels() const;

    // Loudness of a buffer: root mean square of its samples, 0 for an empty one.
    static float rms(const AudioPCMBuffer& buffer);

signals:
    // The blocking part of a stop has finished (main thread).
    void stopWorkFinished();
    // A running recording's capture stopped by itself (main thread); nothing more will be heard.
    void captureLost();

private:
    struct Resolution {
        std::optional<AudioSourceInfo> device;
        std::optional<AudioSourceInfo> bypassed;
    };
    Resolution resolveDevice();
    std::optional<Error> configureIfNeeded(AudioFormat& format);
    // Ends `stream`, dropping the silence held beyond the tail if it is still the recording's.
    // Nothing captured afterwards is kept.
    void finishStream(const std::shared_ptr<LiveAudioStream>& stream);

    // AudioCaptureSink, on the capture thread.
    void captureDelivered(const float* samples, std::size_t frames) override;
    void captureFailed(const std::string& reason) override;
    void captureInterrupted(const std::string& reason) override;

    AudioSystem& audioSystem_;
    std::unique_ptr<AudioCaptureDevice> capture_;

    bool stopInFlight_ = false;
    std::atomic<bool> stopWorkDone_{false};
    std::atomic<int> lastStopMs_{-1};
    int captureGeneration_ = 0;
    std::optional<std::string> pendingInvalidation_;
    bool configured_ = false;
    std::optional<std::string> configuredDeviceID_;
    QString deviceName_ = QStringLiteral("unknown");

    // Guarded by lock_.
    mutable std::mutex lock_;
    std::vector<AudioBufferPtr> captured_;
    std::optional<AudioFormat> inputFormat_;
    float recentRMS_ = 0;
    float peakRMS_ = 0;
    std::shared_ptr<LiveAudioStream> liveStream_;
    bool streamEnded_ = false;
    TrailingSilence trailingSilence_;
    std::function<void()> onFirstAudio_;

    std::atomic<bool> isRecording_{false};
    std::optional<AudioFormat> hardwareFormat_;
    double startedAt_ = 0;
    double captureStartedAt_ = 0;
    std::atomic<int> startupMs_{-1};
    std::atomic<int> micLiveMs_{-1};
    std::atomic<int> droppedZeroMs_{0};
    std::atomic<std::size_t> droppedSilentFrames_{0};
    std::atomic<bool> sawRealAudio_{false};
    std::atomic<bool> lostDuringRecording_{false};
    QString deviceID_;
    bool didSubstituteBuiltInMic_ = false;
    std::optional<QString> bypassedDeviceName_;
    bool didRecordViaBluetooth_ = false;
    MicrophoneSilence sourceSilence_ = MicrophoneSilence::none;

    // Last, so it is drained first when the recorder goes away.
    std::unique_ptr<StopQueue> stopQueue_;
};

} // namespace sayloft
