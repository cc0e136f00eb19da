#pragma once
// The permission checks of the first-run setup and the pipeline, mapped to what gates
// each ability on a Linux desktop. None of them has a dialog to ask through, so every
// request is a no-op and the checks alone tell the truth.
#include <functional>

namespace sayloft::permissions {

// The sound server answers and has a real input. Answered by the check the audio layer
// installs; without one, true (Linux has no microphone permission of its own).
bool microphone();
void setMicrophoneCheck(std::function<bool()> check);

// Listening to the talk key: an X11 session whose server offers XInput2.
bool listen();
// Posting the paste shortcut: an X11 session whose server offers XTest.
bool post();
// Reading the text around the cursor: the AT-SPI bus answers and accessibility is enabled.
bool accessibility();

inline void requestMicrophone() {}
inline void requestListen() {}
inline void requestPost() {}
inline void requestAccessibility() {}

} // namespace sayloft::permissions
