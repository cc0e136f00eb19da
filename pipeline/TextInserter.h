#pragma once
// Puts a finished text where the user is typing: on the clipboard, then, when the caller
// allows it and the desktop lets us post keys, the focused window's paste keystroke (Ctrl+V;
// Ctrl+Shift+V in a terminal; Shift+Insert from PRIMARY in xterm), with the user's previous
// clipboard restored afterwards. Otherwise the text stays on the clipboard.
// A terminal gets the text as one line: a line break pasted into a shell runs a command.
#include "pipeline/ClipboardRestorer.h"
#include "pipeline/EventRecorder.h"
#include "platform/KeyPoster.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace sayloft::TextInserter {

enum class Outcome { pastedAtCursor, copiedToClipboard };

// The case name, as written into a run's log line.
std::string_view outcomeName(Outcome outcome);

// What insertion works with; the composition root builds the desktop's, tests pass fakes.
struct Services {
    ClipboardRestorer* restorer = nullptr;
    KeyPoster* poster = nullptr;
    std::function<bool()> accessibilityTrusted;
    std::function<bool()> mayPostEvents;
    EventRecorder record;
    double captureTimeout = 0.3;
    // The paste waits while the user holds a modifier, checking this often, at most this long.
    double modifierPollInterval = 0.045;
    double modifierWaitLimit = 1.0;
};

// Main thread. `run` is the dictation's number, absent outside a dictation.
Outcome insert(std::u16string_view text, bool allowPaste, std::optional<int> run, Services& services);

// Posts the keystroke now when no modifier is held, else as soon as none is (checked every
// 45 ms), or after 1 s whatever is still held.
void pasteWhenModifiersReleased(std::optional<int> run, PasteKeystroke keystroke, Services& services);
// Posts the keystroke once and records `commandVPosted` with the number of key events sent.
void postPaste(std::optional<int> run, PasteKeystroke keystroke, Services& services);

} // namespace sayloft::TextInserter
