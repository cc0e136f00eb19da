/*
 * Runs a table of bus, form factor and API strings through the trait function and checks the
 * built-in and Bluetooth flags it derives.
 */
#include "platform/pulse/PulseAudioSystem.h"

#include <gtest/gtest.h>

using namespace sayloft;

namespace {

TEST(PulseSourceTraits, TellsBuiltInAndBluetoothMicrophonesFromTheirProperties)
{
    struct Case {
        const char* bus;
        const char* formFactor;
        const char* api;
        bool builtIn;
        bool bluetooth;
    };
    // The properties are weighed together: "pci" with no form factor is built in, but "pci" with
    // "headset" is not, and "internal" is enough with an empty bus. "bluez5" marks Bluetooth even
    // when the other two are empty, and three empty strings give neither flag.
    const Case cases[] = {
        {"pci", "", "alsa", true, false},            // laptop microphone on the sound chip
        {"pci", "internal", "alsa", true, false},
        {"", "internal", "alsa", true, false},
        {"platform", "", "alsa", true, false},
        {"usb", "", "alsa", false, false},           // USB microphone
        {"usb", "webcam", "alsa", false, false},
        {"pci", "headset", "alsa", false, false},    // headset socket on the board
        {"bluetooth", "headset", "bluez5", false, true},
        {"", "", "bluez5", false, true},
        {"", "", "", false, false},                  // virtual source (pipe, null, filter)
    };
    for (const auto& c : cases) {
        const auto traits = pulseSourceTraits(c.bus, c.formFactor, c.api);
        EXPECT_EQ(traits.isBuiltIn, c.builtIn) << c.bus << "/" << c.formFactor << "/" << c.api;
        EXPECT_EQ(traits.isBluetooth, c.bluetooth) << c.bus << "/" << c.formFactor << "/" << c.api;
    }
}

} // namespace
