#pragma once
// The keystroke that pastes into the focused application, and what it says about that
// application. Plain values, any thread.
#include <string_view>

namespace sayloft {

enum class PasteKeystroke {
    controlV,      // ordinary applications, from the clipboard
    controlShiftV, // terminal emulators, from the clipboard (Ctrl+V is a control character there)
    shiftInsert,   // terminals without a clipboard keystroke by default (xterm), from PRIMARY
};

// A terminal takes a paste as typed input: a line break in it runs what came before it.
constexpr bool pastesIntoTerminal(PasteKeystroke keystroke) { return keystroke != PasteKeystroke::controlV; }

// The keystroke pastes the PRIMARY selection, so the text must be offered there too.
constexpr bool pastesFromPrimary(PasteKeystroke keystroke) { return keystroke == PasteKeystroke::shiftInsert; }

// As written into the application log.
constexpr std::string_view keystrokeName(PasteKeystroke keystroke)
{
    switch (keystroke) {
    case PasteKeystroke::controlV: return "Ctrl+V";
    case PasteKeystroke::controlShiftV: return "Ctrl+Shift+V";
    case PasteKeystroke::shiftInsert: return "Shift+Insert";
    }
    return "Ctrl+V";
}

} // namespace sayloft
