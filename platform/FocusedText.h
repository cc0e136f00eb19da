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

class FocusedTextSource {
public:
    virtual ~FocusedTextSource() = default;
    // Nothing when no element has the focus, it holds no text, or it is a password field.
    virtual std::unique_ptr<FocusedText> focusedText() = 0;
    // Whether the element holding the focus takes typed text (an editable field, a password
    // field too); false when nothing has the focus or it cannot be told.
    virtual bool focusedIsEditable() { return false; }
};

} // namespace sayloft
