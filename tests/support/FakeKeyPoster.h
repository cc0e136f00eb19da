#pragma once
// A key poster that records what it would have typed, for a focused window the test chooses.
#include "platform/KeyPoster.h"

#include <vector>

namespace sayloft::testing {

class FakeKeyPoster final : public KeyPoster {
public:
    bool available = true;
    bool held = false;
    int eventsPerPaste = 2;
    int pastes = 0;
    PasteKeystroke focusedWindowTakes = PasteKeystroke::controlV;
    std::vector<PasteKeystroke> posted;

    bool isAvailable() override { return available; }
    bool modifiersHeld() override { return held; }
    PasteKeystroke focusedPasteKeystroke() override { return focusedWindowTakes; }
    int postPaste(PasteKeystroke keystroke) override
    {
        ++pastes;
        posted.push_back(keystroke);
        return eventsPerPaste;
    }
};

} // namespace sayloft::testing
