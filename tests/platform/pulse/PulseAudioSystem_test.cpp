/*
 * Runs the PulseAudio backend, and the recorder on top of it, with PULSE_SERVER aimed at a socket
 * path that isn't there, so the failure path is the same on machines with and without sound. The
 * variable is process-wide, so a guard object puts it back after each test.
 */
#include "audio/AudioRecorder.h"
#include "platform/pulse/PulseAudioSystem.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

using namespace sayloft;

namespace {

// Points the PulseAudio client at a server that does not exist, for one test.
class NoSoundServer {
public:
    NoSoundServer()
    {
        // Copied into a string, because the pointer from getenv may not survive the setenv below.
        if (const char* previous = std::getenv("PULSE_SERVER"))
            previous_ = previous;
        ::setenv("PULSE_SERVER", "unix:/nonexistent/sayloft-test/native", 1);
    }
    ~NoSoundServer()
    {
        if (previous_)
            ::setenv("PULSE_SERVER", previous_->c_str(), 1);
        else
            ::unsetenv("PULSE_SERVER");
    }

private:
    std::optional<std::string> previous_;
};

TEST(PulseAudioSystem, WithoutASoundServerThereIsNoMicrophoneAndNoWait)
{
    // Comes before the system, so the variable is set before the system is made and restored after
    // it is gone.
    NoSoundServer noServer;
    PulseAudioSystem system;
    const AudioSourceList list = system.sources();
    EXPECT_TRUE(list.sources.empty());
    EXPECT_FALSE(list.defaultName);

    auto capture = system.makeCaptureDevice();
    AudioSourceInfo source;
    source.name = "alsa_input.pci-0000_00_1f.3.analog-stereo";
    const auto opened = capture->open(source, 48000);
    EXPECT_EQ(opened.status, AudioCaptureDevice::OpenStatus::failed);
    EXPECT_FALSE(opened.message.empty());
    // After a failed open, starting reports false, and stopping and closing are still allowed
    // calls.
    EXPECT_FALSE(capture->startRunning());
    capture->stopRunning();
    capture->close();
}

TEST(PulseAudioSystem, ARecorderWithoutASoundServerFailsToStartWithNoMicrophone)
{
    NoSoundServer noServer;
    PulseAudioSystem system;
    // Declared after the system it refers to, so the override ends while that object still exists.
    ScopedAudioSystemOverride installed(system);
    SystemWake wake;
    AudioRecorder recorder(AudioSystem::shared(), wake);
    recorder.microphoneSelection = MicrophoneSelection::systemDefault();
    const auto result = recorder.start(0);
    EXPECT_FALSE(result);
    ASSERT_TRUE(result.error);
    EXPECT_EQ(result.error->recorderError, AudioRecorder::RecorderError::noMicrophone);
    EXPECT_TRUE(AudioRecorder::availableInputs(AudioSystem::shared()).inputs.empty());
}

} // namespace
