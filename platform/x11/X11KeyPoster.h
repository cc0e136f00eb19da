#pragma once
// The paste keystroke through the XTest extension on a private display connection, chosen
// from the focused window's class (main thread).
#include "platform/KeyPoster.h"
#include "platform/x11/X11Connection.h"

namespace sayloft {

class X11KeyPoster final : public KeyPoster {
public:
    static X11KeyPoster& shared();

    bool isAvailable() override;
    bool modifiersHeld() override;
    PasteKeystroke focusedPasteKeystroke() override;
    int postPaste(PasteKeystroke keystroke) override;

private:
    // The connection, opened on first use and again after it was lost; null without XTest.
    X11Connection* connection();

    std::unique_ptr<X11Connection> connection_;
};

} // namespace sayloft
