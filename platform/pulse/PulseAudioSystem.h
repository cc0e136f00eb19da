#pragma once
// The audio system over the PulseAudio client API (threaded main loop). PipeWire serves
// the same API. The server is never spawned on our behalf: without one, the microphone
// list is empty.
#include "platform/AudioCaptureDevice.h"

#include <functional>
#include <memory>
#include <string>

namespace sayloft {

class PulseAudioSystem final : public AudioSystem {
    Q_OBJECT
public:
    PulseAudioSystem();
    ~PulseAudioSystem() override;

    AudioSourceList sources() override;
    std::unique_ptr<AudioCaptureDevice> makeCaptureDevice() override;

    // For tests: every capture start of this system then calls `hold` on its own thread once its
    // stream is ready and before the capture counts as running, with the sound server's thread
    // free to deliver meanwhile; a start woken late on a busy machine is at that point. Empty
    // (the default): no start is held.
    void holdStartsOnceReady(std::function<void()> hold);

    struct Impl;

private:
    std::shared_ptr<Impl> impl_;
};

// How a source is attached, told from its properties "device.bus",
// "device.form_factor" and "device.api".
struct PulseSourceTraits {
    bool isBuiltIn = false;
    bool isBluetooth = false;
};
PulseSourceTraits pulseSourceTraits(const std::string& bus, const std::string& formFactor, const std::string& api);

} // namespace sayloft
