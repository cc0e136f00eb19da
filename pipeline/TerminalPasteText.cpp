#include "pipeline/TerminalPasteText.h"

namespace sayloft::TerminalPasteText {
namespace {

// C0 and C1 controls (line feed, carriage return, tab, escape, next line, ...), DEL, and the
// Unicode line and paragraph separators.
bool isControl(char16_t c)
{
    return c < 0x20 || (c >= 0x7f && c <= 0x9f) || c == 0x2028 || c == 0x2029;
}

} // namespace

std::u16string singleLine(std::u16string_view text)
{
    std::u16string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        if (text[i] != u' ' && !isControl(text[i])) {
            out.push_back(text[i++]);
            continue;
        }
        // A stretch of spaces: kept as it is unless it holds a control character.
        std::size_t end = i;
        bool control = false;
        while (end < text.size() && (text[end] == u' ' || isControl(text[end]))) {
            control = control || isControl(text[end]);
            ++end;
        }
        if (control)
            out.push_back(u' ');
        else
            out.append(text.substr(i, end - i));
        i = end;
    }
    return out;
}

} // namespace sayloft::TerminalPasteText
