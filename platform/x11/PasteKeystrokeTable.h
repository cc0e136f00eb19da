#pragma once
// Which keystroke pastes into a window, from what the window says it is: its WM_CLASS
// (instance and class name) and, where that is missing or names only a runtime, the program
// behind its _NET_WM_PID. Pure lookup, no X connection; any thread.
#include "platform/PasteKeystroke.h"

#include <string>

namespace sayloft {

struct WindowIdentity {
    std::string instanceName; // WM_CLASS, first string ("xterm")
    std::string className;    // WM_CLASS, second string ("XTerm")
    std::string executable;   // base name of the window's program, when known ("xterm")
};

// Terminal emulators get their paste keystroke; every other window, and one we know
// nothing about, gets Ctrl+V.
PasteKeystroke pasteKeystrokeFor(const WindowIdentity& window);

} // namespace sayloft
