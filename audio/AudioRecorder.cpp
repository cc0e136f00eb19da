/*
 * Records from one microphone at a time. start() picks a source, opens it or reuses the open
 * device, and captureDelivered() then cuts leading zeros, keeps each buffer and yields it to the
 * live stream. stop() only posts the blocking part to a queue; settleStop() ends the recording
 * once that part is done, and start() calls it if a stop is still unsettled. lock_ guards the kept
 * buffers, the stream, the levels and the trailing silence, which deliveries and callers share.
 * Invalidating closes the device so that the next start() opens it again, and is put off while a
 * stop is in flight.
 */
#include "audio/AudioRecorder.h"

#include "platform/base/Async.h"
#include "platform/base/Clock.h"
#include "platform/base/Log.h"

#include <QCoroSignal>
#include <QMetaObject>
#include <QPointer>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <new>
#include <utility>

namespace sayloft {

namespace {

// Used when a source reports a rate that is zero, negative or not finite.
constexpr double kFallbackSampleRate = 48000;
// Above any rate a sound server offers; a larger value is not a usable format.
constexpr double kMaxSampleRate = 768000;
// The longest start() blocks its caller while an earlier stop finishes.
constexpr double kStopWaitSeconds = 2.0;
// How long the live stream stays open after a stop() that does not finish it at once, unless
// settleStop() ends it sooner.
constexpr double kStreamTailSeconds = 0.3;
// Digital silence kept after the last sound: enough for the last word to end in silence.
constexpr double kSilenceTailSeconds = 0.2;

class SerialStopQueue final : public AudioRecorder::StopQueue {
public:
    SerialStopQueue() : queue_("com.sayloft.mic-stop") {}
    void post(std::function<void()> job) override { queue_.post(std::move(job)); }
    bool drain(double seconds) override { return queue_.drain(seconds); }

private:
    SerialQueue queue_;
};

// Whole milliseconds between two clock readings, counted like the system's nanosecond
// uptime: each reading to whole nanoseconds, the difference truncated to milliseconds.
int wholeMillisecondsBetween(double from, double to)
{
    constexpr double kLimit = 9.0e18; // nanoseconds, inside int64_t
    const double fromNs = from * 1e9;
    const double toNs = to * 1e9;
    // Readings that cannot be held as whole nanoseconds give -1, the same value start() uses for
    // "not measured yet".
    if (!std::isfinite(fromNs) || !std::isfinite(toNs) || std::fabs(fromNs) > kLimit || std::fabs(toNs) > kLimit)
        return -1;
    // From 1.0000004 s to 1.0129999 s is 12999500 ns, which gives 12 ms, not 13.
    const int64_t ms = (std::llround(toNs) - std::llround(fromNs)) / 1000000;
    return static_cast<int>(std::clamp<int64_t>(ms, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// The source name goes in as the device ID, which is why sourceFor() can look a chosen ID up again
// by name.
std::vector<MicrophoneInput> inputsOf(const AudioSourceList& list)
{
    std::vector<MicrophoneInput> inputs;
    inputs.reserve(list.sources.size());
    for (const auto& source : list.sources)
        inputs.push_back({QString::fromStdString(source.name), QString::fromStdString(source.description), source.isBuiltIn});
    return inputs;
}

std::optional<QString> defaultIDOf(const AudioSourceList& list)
{
    if (!list.defaultName)
        return std::nullopt;
    return QString::fromStdString(*list.defaultName);
}

// A default can be named without being in the list, so callers have to handle an empty result.
std::optional<AudioSourceInfo> sourceNamed(const AudioSourceList& list, const std::string& name)
{
    for (const auto& source : list.sources) {
        if (source.name == name)
            return source;
    }
    return std::nullopt;
}

} // namespace

AudioRecorder::AudioRecorder(AudioSystem& audioSystem, SystemWake& wake, QObject* parent)
    : AudioRecorder(audioSystem, std::make_unique<SerialStopQueue>(), &wake, parent)
{
}

AudioRecorder::AudioRecorder(AudioSystem& audioSystem, std::unique_ptr<StopQueue> stopQueue, SystemWake* wake,
                             QObject* parent)
    : QObject(parent), audioSystem_(audioSystem), capture_(audioSystem.makeCaptureDevice()), stopQueue_(std::move(stopQueue))
{
    // From here the device may call back into this object, until the destructor clears the sink.
    capture_->setSink(this);
    if (wake)
        connect(wake, &SystemWake::didWake, this, [this] { invalidateSession("system wake"); });
}

AudioRecorder::~AudioRecorder()
{
    // Let a stop in flight finish while everything it touches still exists.
    stopQueue_.reset();
    // The device is detached from this object before it is closed.
    capture_->setSink(nullptr);
    capture_->close();
    // Taken under the lock but finished outside it, so whoever still reads the stream sees it end.
    std::shared_ptr<LiveAudioStream> stream;
    {
        std::lock_guard guard(lock_);
        stream = std::move(liveStream_);
    }
    if (stream)
        stream->finish();
}

AudioRecorder::Inputs AudioRecorder::availableInputs(AudioSystem& audioSystem)
{
    const AudioSourceList list = audioSystem.sources();
    return Inputs{inputsOf(list), defaultIDOf(list)};
}

// Works in a fixed order: settle an earlier stop, choose and open the source, set the last
// recording aside, reset the state, then run the capture. An error before the reset leaves the
// last recording untouched, and a capture that fails to run puts it back.
AudioRecorder::StartResult AudioRecorder::start(double requestedAt, std::function<void()> onFirstAudio,
                                                SilentSource silentSource)
{
    // Two starting points for two delays. With a request at 10.000 s, this call at 10.050 s and
    // the first sound at 10.200 s, micLiveMs_ becomes 200 and startupMs_ 150.
    startedAt_ = requestedAt;
    captureStartedAt_ = clock().uptime();

    if (stopInFlight_) {
        if (!stopQueue_->drain(kStopWaitSeconds) || !stopWorkDone_.load()) {
            applog::error("capture start refused — previous stop still in flight after 2s");
            return {nullptr, Error::of(RecorderError::noMicrophone)};
        }
        // Has to come before the device is chosen: settling may carry out a postponed
        // invalidation, and configureIfNeeded() must then see the device as closed.
        settleStop();
    }

    AudioFormat format;
    if (auto error = configureIfNeeded(format))
        return {nullptr, error};
    // Checked before the last recording is set aside, so a refused start leaves it there to be
    // taken.
    if (silentSource == SilentSource::refuse && sourceSilence_ != MicrophoneSilence::none)
        return {nullptr, Error::of(RecorderError::silentSource)};

    // The last recording is set aside, not dropped, until this one runs: its run may still be
    // waiting to take it.
    std::vector<AudioBufferPtr> lastCaptured;
    std::optional<AudioFormat> lastFormat;
    auto stream = std::make_shared<LiveAudioStream>(format);
    {
        std::lock_guard guard(lock_);
        lastCaptured = std::exchange(captured_, {});
        lastFormat = std::exchange(inputFormat_, format);
        recentRMS_ = 0;
        peakRMS_ = 0;
        liveStream_ = stream;
        streamEnded_ = false;
        // At 48000 Hz the tail is 9600 frames. The reset also clears what the last recording left
        // behind.
        trailingSilence_.reset(static_cast<std::size_t>(std::lround(format.sampleRate * kSilenceTailSeconds)));
        onFirstAudio_ = std::move(onFirstAudio);
    }
    hardwareFormat_ = format;
    micLiveMs_ = -1;
    startupMs_ = -1;
    droppedZeroMs_ = 0;
    droppedSilentFrames_ = 0;
    sawRealAudio_ = false;
    lostDuringRecording_ = false;

    // Set before the capture runs, because captureDelivered() drops whatever arrives while this is
    // false. For the same reason the fields a delivery reads are reset above this line.
    isRecording_ = true;
    if (!capture_->startRunning() || !capture_->isRunning()) {
        isRecording_ = false;
        // No delivery runs once the capture is stopped.
        capture_->stopRunning();
        {
            // Buffers and format go back together, so takeCapturedAudio() returns the earlier
            // recording with its own rate.
            std::lock_guard guard(lock_);
            onFirstAudio_ = nullptr;
            liveStream_.reset();
            captured_ = std::move(lastCaptured);
            inputFormat_ = lastFormat;
        }
        stream->finish();
        return {nullptr, Error::of(RecorderError::noMicrophone)};
    }
    // Counts only captures that really started; a failed start leaves it unchanged.
    ++captureGeneration_;
    return {stream, std::nullopt};
}

// Empty when the selection resolves to no ID or when the ID is not in this list. Taking the list
// as a parameter keeps the choice and the lookup on the same snapshot.
std::optional<AudioSourceInfo> AudioRecorder::sourceFor(const MicrophoneSelection& selection, const AudioSourceList& list)
{
    const auto id = selection.resolvedDeviceID(inputsOf(list), defaultIDOf(list));
    if (!id)
        return std::nullopt;
    return sourceNamed(list, id->toStdString());
}

AudioRecorder::Resolution AudioRecorder::resolveDevice()
{
    const AudioSourceList list = audioSystem_.sources();
    Resolution resolution;
    const std::optional<AudioSourceInfo> systemDefault = list.defaultName ? sourceNamed(list, *list.defaultName) : std::nullopt;
    resolution.device = sourceFor(microphoneSelection, list);
    // A bypass is noted only when the built-in microphone was selected and a different, Bluetooth
    // source is the system default. With a USB default the built-in microphone is used just the
    // same, but nothing counts as bypassed.
    if (resolution.device && microphoneSelection.kind() == MicrophoneSelection::Kind::builtIn && systemDefault &&
        systemDefault->name != resolution.device->name && systemDefault->isBluetooth)
        resolution.bypassed = systemDefault;
    return resolution;
}

// An empty result means success, and only then is `format` written.
std::optional<AudioRecorder::Error> AudioRecorder::configureIfNeeded(AudioFormat& format)
{
    const Resolution resolution = resolveDevice();
    // Set before the first return, so start() never judges this attempt by the silence of an
    // earlier one.
    sourceSilence_ = MicrophoneSilence::none;
    if (!resolution.device) {
        applog::error("no default audio capture device — mic not available");
        return Error::of(RecorderError::noMicrophone);
    }
    const AudioSourceInfo& device = *resolution.device;
    sourceSilence_ = silenceOf(device);

    // Updated even when the device is reused below: the system default can change while the chosen
    // source stays the same.
    if (resolution.bypassed) {
        didSubstituteBuiltInMic_ = true;
        bypassedDeviceName_ = QString::fromStdString(resolution.bypassed->description);
        didRecordViaBluetooth_ = false;
        applog::info("mic substituted built-in for bluetooth default");
    } else {
        didSubstituteBuiltInMic_ = false;
        bypassedDeviceName_.reset();
        didRecordViaBluetooth_ = device.isBluetooth;
    }

    // The same source as last time, and nothing has closed it since. invalidateSession() clears
    // configured_, so after a system wake or a runtime error this test fails and the device is
    // opened again.
    if (configured_ && hardwareFormat_ && configuredDeviceID_ == device.name) {
        format = *hardwareFormat_;
        return std::nullopt;
    }

    // Cleared before trying, so a failed open leaves nothing marked as usable and the next start()
    // tries again.
    configured_ = false;
    configuredDeviceID_.reset();

    // A rate of 0, NaN or infinity becomes 48000. A rate of exactly 768000 still passes the
    // ceiling below; anything above it is refused without calling open().
    double rate = device.sampleRate;
    if (!std::isfinite(rate) || rate <= 0)
        rate = kFallbackSampleRate;
    if (rate > kMaxSampleRate)
        return Error::of(RecorderError::couldNotBuildBuffer);

    capture_->close();
    const auto opened = capture_->open(device, rate);
    switch (opened.status) {
    case AudioCaptureDevice::OpenStatus::opened:
        break;
    case AudioCaptureDevice::OpenStatus::sourceMissing:
        return Error::of(RecorderError::noMicrophone);
    case AudioCaptureDevice::OpenStatus::failed:
        applog::error("capture input setup failed: " + opened.message);
        // Carries the device's own code and message in place of a RecorderError.
        return Error{std::nullopt, opened.code, opened.message};
    }

    configured_ = true;
    configuredDeviceID_ = device.name;
    deviceName_ = QString::fromStdString(device.description);
    deviceID_ = QString::fromStdString(device.name);
    applog::info(QString::asprintf("mic capture configured: PulseAudio %fHz mono float (device %s)", rate,
                                   device.description.c_str())
                     .toStdString());
    format = AudioFormat{rate};
    return std::nullopt;
}

// Returns without waiting for the capture to stop. isRecording_ stays true until settleStop(), so
// sound delivered meanwhile is still kept as long as the stream has not ended. With
// `finishStreamNow` the stream ends here and later deliveries are dropped.
void AudioRecorder::stop(bool finishStreamNow)
{
    if (!isRecording_ || stopInFlight_)
        return;
    std::shared_ptr<LiveAudioStream> stream;
    {
        std::lock_guard guard(lock_);
        stream = liveStream_;
    }
    if (stream) {
        if (finishStreamNow)
            finishStream(stream);
        else // finishes this very stream, not whatever is current later
            clock().schedule(kStreamTailSeconds, [self = QPointer(this), stream] {
                if (self)
                    self->finishStream(stream);
                else
                    stream->finish();
            });
    }

    // Both flags are set before the job is posted; a quick worker could otherwise finish first and
    // have its "done" overwritten, leaving the stop unfinished for good.
    stopInFlight_ = true;
    stopWorkDone_ = false;
    AudioCaptureDevice* capture = capture_.get();
    // Runs on the queue's thread and uses this object directly, which is why the destructor gets
    // rid of the queue first. The duration is stored before the flag, so whoever sees the flag can
    // read it. The signal is queued back to the recorder's own thread.
    stopQueue_->post([this, capture] {
        const double began = clock().uptime();
        capture->stopRunning();
        lastStopMs_ = std::max(0, wholeMillisecondsBetween(began, clock().uptime()));
        stopWorkDone_ = true;
        QMetaObject::invokeMethod(this, [this] { emit stopWorkFinished(); }, Qt::QueuedConnection);
    });
}

// Waits only for the blocking part. The recording is not over until settleStop() has run.
QCoro::Task<void> AudioRecorder::awaitStop()
{
    if (!stopInFlight_ || stopWorkDone_.load())
        co_return;
    // The finish is announced on this thread after the flag is set, so it cannot be missed.
    co_await qCoro(this, &AudioRecorder::stopWorkFinished);
}

// The blocking counterpart of awaitStop(): false when the stop has not finished within `seconds`.
// It does not settle the stop either.
bool AudioRecorder::waitForStop(double seconds)
{
    if (!stopInFlight_ || stopWorkDone_.load())
        return true;
    return stopQueue_->drain(seconds) && stopWorkDone_.load();
}

void AudioRecorder::settleStop()
{
    if (!stopInFlight_)
        return;
    // Settling before the capture has stopped would let that stop cut into the next
    // recording: wait for the stop's blocking part first.
    if (!stopWorkDone_.load()) {
        applog::error("capture settle skipped — stop still running");
        return;
    }
    // Must be false before the invalidations below, because invalidateSession() would otherwise
    // only note the reason again and leave the device open.
    stopInFlight_ = false;
    isRecording_ = false;

    std::shared_ptr<LiveAudioStream> stream;
    {
        std::lock_guard guard(lock_);
        stream = liveStream_;
    }
    // finishStream() takes lock_ itself, so the guard above has to be gone. If the stream has
    // already ended, this cuts nothing more.
    if (stream)
        finishStream(stream);
    std::size_t kept = 0;
    {
        std::lock_guard guard(lock_);
        onFirstAudio_ = nullptr;
        liveStream_.reset();
        kept = captured_.size();
    }

    // Leading zeros are never kept, so a recording of nothing but digital silence also ends up
    // here and has its device reopened next time.
    if (kept == 0) {
        applog::error("capture produced ZERO buffers — session is dead, forcing rebuild");
        invalidateSession("zero buffers");
    }
    // The reason is cleared before it is acted on. If the zero-buffer case has just closed the
    // device, this second call finds nothing configured and returns.
    if (pendingInvalidation_) {
        const std::string reason = *pendingInvalidation_;
        pendingInvalidation_.reset();
        invalidateSession(reason);
    }
}

// May run twice for one stream, from the delayed tail and from settleStop(). The silence is cut
// only on the first call and only for the current stream, so a timer left over from an earlier
// recording cannot end the one now running.
void AudioRecorder::finishStream(const std::shared_ptr<LiveAudioStream>& stream)
{
    std::size_t cutFrames = 0;
    double sampleRate = 0;
    {
        std::lock_guard guard(lock_);
        if (stream == liveStream_ && !streamEnded_) {
            streamEnded_ = true;
            sampleRate = inputFormat_ ? inputFormat_->sampleRate : 0;
            // The tail went on as it came: only the zeros beyond it are left, and dropped.
            cutFrames = trailingSilence_.end();
        }
    }
    stream->finish();
    // 4800 frames at 48000 Hz are logged as 100 ms. The log line is written after the lock is
    // released.
    if (cutFrames > 0 && sampleRate > 0)
        applog::info("capture cut " + std::to_string(std::lround(static_cast<double>(cutFrames) * 1000.0 / sampleRate)) +
                     "ms of trailing dead air");
}

// While a stop is in flight the reason is only noted, the latest replacing any earlier one, and
// settleStop() acts on it. A recording in progress is not ended here: isRecording_ keeps its value
// and stop() still has to be called.
void AudioRecorder::invalidateSession(const std::string& reason)
{
    if (stopInFlight_) {
        pendingInvalidation_ = reason;
        return;
    }
    if (!configured_)
        return;
    configured_ = false;
    configuredDeviceID_.reset();
    capture_->close();
    applog::info("capture session invalidated (" + reason + ") — will rebuild on next start");
}

std::size_t AudioRecorder::capturedBufferCount() const
{
    std::lock_guard guard(lock_);
    return captured_.size();
}

// Copies the list of shared buffers, not their samples, so the lock is held briefly and the
// recording stays in place.
CapturedAudio AudioRecorder::capturedAudio() const
{
    std::lock_guard guard(lock_);
    return CapturedAudio{captured_, inputFormat_};
}

// Hands the buffers over and leaves the recorder with none. The format stays, so a second call
// returns a format without buffers.
CapturedAudio AudioRecorder::takeCapturedAudio()
{
    std::lock_guard guard(lock_);
    CapturedAudio taken{std::move(captured_), inputFormat_};
    captured_.clear();
    return taken;
}

// Both values are read under one lock, so they belong to the same delivery. The peak covers the
// time since the last start().
AudioRecorder::Levels AudioRecorder::levels() const
{
    std::lock_guard guard(lock_);
    return Levels{recentRMS_, peakRMS_};
}

// Samples 0.5 and -0.5 give sqrt(0.5 / 2) = 0.5. An empty buffer gives 0 instead of dividing by
// zero.
float AudioRecorder::rms(const AudioPCMBuffer& buffer)
{
    const std::size_t n = buffer.samples.size();
    if (n == 0)
        return 0;
    float sum = 0;
    for (float sample : buffer.samples)
        sum += sample * sample;
    return std::sqrt(sum / static_cast<float>(n));
}

// Copies the samples first and works only on the copy. If memory for it runs out, this delivery is
// skipped and the recording goes on.
void AudioRecorder::captureDelivered(const float* samples, std::size_t frames)
{
    if (!isRecording_.load() || !hardwareFormat_ || frames < 1)
        return;
    const AudioFormat format = *hardwareFormat_;

    std::shared_ptr<AudioPCMBuffer> buffer;
    try {
        buffer = std::make_shared<AudioPCMBuffer>();
        buffer->format = format;
        buffer->samples.assign(samples, samples + frames);
    } catch (const std::bad_alloc&) {
        return;
    }

    if (!sawRealAudio_.load()) {
        // Cut at the first sample of sound, not at the start of the buffer that holds it: how the
        // sound server splits the audio into buffers must not move where the recording starts.
        const auto firstSound = std::find_if(buffer->samples.begin(), buffer->samples.end(),
                                             [](float sample) { return sample != 0.0f; });
        // Frames are summed across deliveries and converted afterwards, so rounding does not add
        // up. At 48000 Hz, two buffers of 480 zeros and 240 more before the first sound make 1200
        // frames, or 25 ms. Only exact zeros count: faint noise is already sound.
        droppedSilentFrames_ += static_cast<std::size_t>(firstSound - buffer->samples.begin());
        droppedZeroMs_ = static_cast<int>(static_cast<double>(droppedSilentFrames_) * 1000.0 / format.sampleRate);
        if (firstSound == buffer->samples.end())
            return;
        buffer->samples.erase(buffer->samples.begin(), firstSound);
        // From now on zeros are no longer cut here; they go through trailingSilence_ like the
        // rest.
        sawRealAudio_ = true;
        const double now = clock().uptime();
        micLiveMs_ = wholeMillisecondsBetween(startedAt_, now);
        startupMs_ = wholeMillisecondsBetween(captureStartedAt_, now);
        if (droppedZeroMs_ >= 1)
            applog::info("capture dropped " + std::to_string(droppedZeroMs_.load()) + "ms of leading dead air");
    }

    // Computed before the lock is taken, on the buffer without its leading zeros.
    const float loudness = rms(*buffer);
    std::function<void()> firstAudio;
    {
        std::lock_guard guard(lock_);
        // Once the stream has ended, what the recording kept is what it was given.
        if (streamEnded_)
            return;
        // Kept and given under the lock, so the tail given at the end comes after them.
        for (AudioBufferPtr& kept : trailingSilence_.pass(buffer)) {
            // The recording and the stream share the same buffers in the same order. Without a
            // stream they are only kept.
            captured_.push_back(kept);
            if (liveStream_)
                liveStream_->yield(std::move(kept));
        }
        // Updated for every delivery that gets this far, even if pass() returned no buffer for it.
        recentRMS_ = loudness;
        if (peakRMS_ < loudness)
            peakRMS_ = loudness;
        // Taken out under the lock and called after it, so the callback may use methods that lock.
        // Clearing it makes it run at most once per start(), on the delivering thread.
        firstAudio = std::move(onFirstAudio_);
        onFirstAudio_ = nullptr;
    }
    if (firstAudio)
        firstAudio();
}

void AudioRecorder::captureFailed(const std::string& reason)
{
    // Marked here, before the hop, so a key-up already queued still finds the loss.
    const bool duringRecording = isRecording_.load();
    if (duringRecording)
        lostDuringRecording_ = true;
    // The device is closed on the recorder's own thread. captureLost is emitted only if the
    // failure came during a recording that is still on with no stop under way; otherwise that stop
    // already ends it.
    QMetaObject::invokeMethod(this, [this, reason, duringRecording] {
        applog::error("capture runtime error: " + (reason.empty() ? std::string("unknown") : reason));
        invalidateSession("runtime error");
        if (duringRecording && isRecording_.load() && !stopInFlight_)
            emit captureLost();
    }, Qt::QueuedConnection);
}

// Unlike a failure, an interruption neither marks the recording as lost nor emits captureLost; it
// only has the device reopened on the next start().
void AudioRecorder::captureInterrupted(const std::string&)
{
    QMetaObject::invokeMethod(this, [this] { invalidateSession("session interrupted"); }, Qt::QueuedConnection);
}

} // namespace sayloft
