#pragma once
// A key poster that records what it would have typed.
#include "platform/KeyPoster.h"

namespace sayloft::testing {

class FakeKeyPoster final : public KeyPoster {
public:
    bool available = true;
    bool held = false;
    int eventsPerPaste = 2;
    int pastes = 0;

    bool isAvailable() override { return available; }
    bool modifiersHeld() override { return held; }
    int postPaste() override
    {
        ++pastes;
        return eventsPerPaste;
    }
};

} // namespace sayloft::testing
