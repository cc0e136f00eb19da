#pragma once
// The permission checks of the first-run setup and the pipeline, mapped to what gates
// each ability on a Linux desktop. None of them has a dialog to ask through, so every
// request is a no-op and the checks alone tell the truth. Declared here for the layers
// above; implemented in platform/desktop, which may reach X11 and AT-SPI.
//
// Main thread (the X11 checks read the GUI application and the microphone check the app's
// microphone presence); each check may block for a bounded time (a D-Bus call of at most a
// quarter second).
#include <functional>

namespace sayloft::permissions {

// The sound server answers and has a real input. Answered by the check the composition root
// installs over the microphone presence it follows; without one (tests), true: Linux has no
// microphone permission of its own.
bool microphone();
void setMicrophoneCheck(std::function<bool()> check);

// Listening to the talk key: an X11 session whose server offers XInput2.
bool listen();
// Posting the paste shortcut: an X11 session whose server offers XTest.
bool post();
// Reading the text around the cursor: the AT-SPI bus answers and accessibility is enabled.
bool accessibility();
// Either of post or accessibility lets the text around the cursor be read. Post is asked
// first: it is cheap, while the accessibility check is a D-Bus round trip.
bool cursorContextReadable();

inline void requestMicrophone() {}
inline void requestListen() {}
inline void requestPost() {}
inline void requestAccessibility() {}

} // namespace sayloft::permissions
