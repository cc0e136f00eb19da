#pragma once
// Synthetic key presses for the paste keystroke. The X11 poster uses XTest; tests use a fake.
// Main thread.
#include "platform/PasteKeystroke.h"

namespace sayloft {

class KeyPoster {
public:
    virtual ~KeyPoster() = default;
    // Posting is possible at all (an X11 session whose server offers XTest).
    virtual bool isAvailable() = 0;
    // The user holds a modifier key (Shift, Control, Alt, Super, ...) right now.
    virtual bool modifiersHeld() = 0;
    // The keystroke the window with the keyboard focus pastes with, read from that window
    // now; Ctrl+V when nothing has the focus or the window cannot be read.
    virtual PasteKeystroke focusedPasteKeystroke() = 0;
    // Posts the keystroke to the focused window: its modifiers down, the key down and up, the
    // modifiers up. Returns how many of the two key events were sent (0 when posting is
    // impossible).
    virtual int postPaste(PasteKeystroke keystroke) = 0;
};

} // namespace sayloft
