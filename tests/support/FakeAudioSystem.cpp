/*
 * Plays the microphone side of a recorder for tests. A successful open() remembers the source,
 * startRunning() sets `running` only while a source is remembered, and the deliver calls then hand
 * samples straight to the sink on the caller's thread. The stop queue holds posted jobs until
 * drain() or runAll() runs them in posting order.
 */
#include "support/FakeAudioSystem.h"

#include <cmath>

namespace sayloft::testing {

void FakeCaptureDevice::deliver(const std::vector<float>& samples)
{
    if (running && sink_)
        sink_->captureDelivered(samples.data(), samples.size());
}

void FakeCaptureDevice::deliverTone(std::size_t frames, float amplitude)
{
    std::vector<float> samples(frames);
    // A 440 Hz sine at 48000 frames per second, whatever rate open() was given: one cycle takes
    // about 109 frames.
    for (std::size_t i = 0; i < frames; ++i)
        samples[i] = amplitude * static_cast<float>(std::sin(2.0 * M_PI * 440.0 * static_cast<double>(i) / 48000.0));
    samples[0] = amplitude; // never starts on an exact zero
    deliver(samples);
}

void FakeCaptureDevice::fail(const std::string& reason)
{
    // Cleared before the sink hears of it, so isRunning() is already false inside captureFailed().
    // interrupt() leaves `running` as it is.
    running = false;
    if (sink_)
        sink_->captureFailed(reason);
}

void FakeCaptureDevice::interrupt(const std::string& reason)
{
    if (sink_)
        sink_->captureInterrupted(reason);
}

AudioCaptureDevice::OpenResult FakeCaptureDevice::open(const AudioSourceInfo& source, double sampleRate)
{
    ++openCount;
    running = false;
    if (openResult.status == OpenStatus::opened) {
        openedSource = source;
        openedRate = sampleRate;
    } else {
        openedSource.reset();
    }
    return openResult;
}

void FakeCaptureDevice::close()
{
    ++closeCount;
    running = false;
    openedSource.reset();
}

bool FakeCaptureDevice::startRunning()
{
    ++startCount;
    running = startSucceeds && openedSource.has_value();
    return running;
}

void FakeCaptureDevice::stopRunning()
{
    ++stopCount;
    // The hook runs while `running` is still true, so samples it delivers still reach the sink.
    if (onStopRunning)
        onStopRunning();
    running = false;
}

std::unique_ptr<AudioCaptureDevice> FakeAudioSystem::makeCaptureDevice()
{
    auto device = std::make_unique<FakeCaptureDevice>();
    // Not an owner: the pointer is valid only while the caller keeps the returned device.
    lastCapture = device.get();
    return device;
}

AudioSourceInfo FakeAudioSystem::builtInMic(double rate)
{
    return {"alsa_input.pci-0000_00_1f.3.analog-stereo", "Built-in Audio Analog Stereo", true, false, rate};
}

AudioSourceInfo FakeAudioSystem::bluetoothHeadset(double rate)
{
    return {"bluez_input.00_1B_66_AA_BB_CC.0", "Headset Pro", false, true, rate};
}

AudioSourceInfo FakeAudioSystem::usbMic(double rate)
{
    return {"alsa_input.usb-Blue_Yeti-00.analog-stereo", "Yeti Stereo Microphone", false, false, rate};
}

bool ManualStopQueue::drain(double seconds)
{
    drainLimits.push_back(seconds);
    if (onDrain)
        return onDrain(*this, seconds);
    runAll();
    return true;
}

void ManualStopQueue::runAll()
{
    while (!jobs.empty()) {
        // Taken off the queue before it runs, so a job may post another, which this same loop then
        // runs.
        auto job = std::move(jobs.front());
        jobs.pop_front();
        job();
    }
}

} // namespace sayloft::testing
