#pragma once
// Synthetic key presses for the paste shortcut. The X11 poster uses XTest; tests use a fake.
namespace sayloft {

class KeyPoster {
public:
    virtual ~KeyPoster() = default;
    // Posting is possible at all (an X11 session whose server offers XTest).
    virtual bool isAvailable() = 0;
    // The user holds a modifier key (Shift, Control, Alt, Super, ...) right now.
    virtual bool modifiersHeld() = 0;
    // Posts Ctrl+V to the focused window: Control down, V down, V up, Control up. Returns
    // how many of the two V events were sent (0 when posting is impossible).
    virtual int postPaste() = 0;
};

} // namespace sayloft
