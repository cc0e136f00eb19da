#pragma once
// A scripted sound server for recorder tests: the test sets the microphones, decides
// whether opening and starting succeed, and delivers samples, failures and interruptions
// itself (on the test thread, standing in for the capture thread).
#include "audio/AudioRecorder.h"
#include "platform/AudioCaptureDevice.h"

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace sayloft::testing {

class FakeCaptureDevice final : public AudioCaptureDevice {
public:
    // Script.
    OpenResult openResult{OpenStatus::opened, 0, {}};
    bool startSucceeds = true;
    std::function<void()> onStopRunning; // runs inside stopRunning (e.g. to let time pass)

    // What happened.
    int openCount = 0;
    int closeCount = 0;
    int startCount = 0;
    int stopCount = 0;
    std::optional<AudioSourceInfo> openedSource;
    double openedRate = 0;
    bool running = false;

    // Drive, as the capture thread would. Deliveries reach the recorder only while running.
    void deliver(const std::vector<float>& samples);
    void deliverSilence(std::size_t frames) { deliver(std::vector<float>(frames, 0.0f)); }
    void deliverTone(std::size_t frames, float amplitude = 0.5f);
    void fail(const std::string& reason);
    void interrupt(const std::string& reason);

    void setSink(AudioCaptureSink* sink) override { sink_ = sink; }
    OpenResult open(const AudioSourceInfo& source, double sampleRate) override;
    void close() override;
    bool startRunning() override;
    void stopRunning() override;
    bool isRunning() const override { return running; }

private:
    AudioCaptureSink* sink_ = nullptr;
};

class FakeAudioSystem final : public AudioSystem {
public:
    AudioSourceList list;
    FakeCaptureDevice* lastCapture = nullptr; // the device of the newest recorder

    AudioSourceList sources() override { return list; }
    std::unique_ptr<AudioCaptureDevice> makeCaptureDevice() override;

    static AudioSourceInfo builtInMic(double rate = 48000);
    static AudioSourceInfo bluetoothHeadset(double rate = 16000);
    static AudioSourceInfo usbMic(double rate = 44100);
};

// A stop queue whose jobs run only when the test says so. drain() asks `onDrain`
// (default: run every job and report success).
class ManualStopQueue final : public AudioRecorder::StopQueue {
public:
    std::deque<std::function<void()>> jobs;
    std::function<bool(ManualStopQueue&, double)> onDrain;
    std::vector<double> drainLimits; // the time limits drain() was called with

    void post(std::function<void()> job) override { jobs.push_back(std::move(job)); }
    bool drain(double seconds) override;
    void runAll();
};

} // namespace sayloft::testing
