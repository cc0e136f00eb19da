#pragma once
// The sound server as the recorder sees it: a list of microphones (capture sources that
// are not monitors of an output) and, per recorder, one capture of 32-bit float mono
// samples at the source's own rate. The PulseAudio implementation serves PipeWire too;
// tests use a fake.
#include <QObject>

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace sayloft {

struct AudioSourceInfo {
    std::string name;        // the source name: the device's unique, stable identifier
    std::string description; // human-readable name
    bool isBuiltIn = false;  // the machine's own microphone
    bool isBluetooth = false;
    double sampleRate = 0;   // native rate; 0 when the server did not say
    bool muted = false;        // muted: it delivers only silence
    bool volumeAtZero = false; // its volume at zero, muted or not: only silence too
};

// Why a microphone delivers only silence, if it does. The user's way out differs (unmute it, or
// turn it up), so the two are told apart; a mute is named first, as unmuting comes first.
enum class MicrophoneSilence { none, muted, zeroVolume };

inline MicrophoneSilence silenceOf(const AudioSourceInfo& source)
{
    if (source.muted)
        return MicrophoneSilence::muted;
    return source.volumeAtZero ? MicrophoneSilence::zeroVolume : MicrophoneSilence::none;
}

struct AudioSourceList {
    std::vector<AudioSourceInfo> sources;    // in the server's order
    std::optional<std::string> defaultName;  // the default source, only when it is one of `sources`
};

// Receives what a running capture produces. Called on the capture thread, one call at a
// time; never called once stopRunning() has returned.
class AudioCaptureSink {
public:
    virtual ~AudioCaptureSink() = default;
    virtual void captureDelivered(const float* samples, std::size_t frames) = 0;
    // The capture stopped by itself (the source vanished, the server went away).
    virtual void captureFailed(const std::string& reason) = 0;
    // The source was suspended or taken away from this capture while running.
    virtual void captureInterrupted(const std::string& reason) = 0;
};

// One recorder's capture. Not copyable; every call may block for a bounded time and may
// come from any one thread at a time (the implementation serialises them).
class AudioCaptureDevice {
public:
    enum class OpenStatus { opened, sourceMissing, failed };
    struct OpenResult {
        OpenStatus status = OpenStatus::failed;
        int code = 0;        // platform error code when failed
        std::string message; // platform error text when failed
    };

    virtual ~AudioCaptureDevice() = default;
    virtual void setSink(AudioCaptureSink* sink) = 0;
    // Prepares capture from `source` at `sampleRate`, mono float. Replaces an earlier source.
    virtual OpenResult open(const AudioSourceInfo& source, double sampleRate) = 0;
    // Forgets the source (and stops a running capture).
    virtual void close() = 0;
    // Starts delivering; true when the capture is running when this returns.
    virtual bool startRunning() = 0;
    // Stops delivering. When it returns, no delivery is running or will be made.
    virtual void stopRunning() = 0;
    virtual bool isRunning() const = 0;
};

// The sound server of this process.
class AudioSystem : public QObject {
    Q_OBJECT
public:
    // The PulseAudio connection of this process, unless a test installed another.
    static AudioSystem& shared();

    // The current microphones and the default one. Bounded; empty when there is no server.
    virtual AudioSourceList sources() = 0;
    virtual std::unique_ptr<AudioCaptureDevice> makeCaptureDevice() = 0;

signals:
    // A microphone appeared, went away or changed (muted, unmuted, its volume moved), or the
    // default changed. Emitted on the thread that owns this object (queued from the server's thread).
    void sourcesChanged();
};

// Installs an audio system for the lifetime of this object (tests only).
class ScopedAudioSystemOverride {
public:
    explicit ScopedAudioSystemOverride(AudioSystem& replacement);
    ~ScopedAudioSystemOverride();
    ScopedAudioSystemOverride(const ScopedAudioSystemOverride&) = delete;
    ScopedAudioSystemOverride& operator=(const ScopedAudioSystemOverride&) = delete;

private:
    AudioSystem* previous_;
};

} // namespace sayloft
