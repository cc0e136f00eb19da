#pragma once
// The text element that has the keyboard focus in whatever application, read only.
// The AT-SPI source reads it through the accessibility bus; tests use a fake.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace sayloft {

// Offsets and lengths in the element's own units (characters, i.e. code points, for AT-SPI).
struct TextRange {
    int64_t location = 0;
    int64_t length = 0;
};

class FocusedText {
public:
    virtual ~FocusedText() = default;
    // The selection, or the caret as an empty range; nothing when it cannot be read.
    virtual std::optional<TextRange> selectedRange() = 0;
    // The text of a range; nothing when it cannot be read (an empty text past the end).
    virtual std::optional<std::u16string> text(int64_t location, int64_t length) = 0;
};

// What the accessibility bus can tell of the element holding the keyboard focus.
enum class FocusedEditability {
    editable,    // a focused element takes typed text (a password field too)
    notEditable, // an accessible window is active and nothing in it that takes text has the focus
    unknown,     // no accessible application has the active window (xterm, Tk, …), or no bus
};

class FocusedTextSource {
public:
    virtual ~FocusedTextSource() = default;
    // Nothing when no element has the focus, it holds no text, or it is a password field.
    virtual std::unique_ptr<FocusedText> focusedText() = 0;
    // Whether the element holding the focus takes typed text.
    virtual FocusedEditability focusedEditability() { return FocusedEditability::unknown; }
};

} // namespace sayloft
