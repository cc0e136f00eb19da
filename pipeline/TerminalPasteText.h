#pragma once
// What a terminal is given to paste. A terminal takes a paste as typed input: a line break
// ends the command line and runs it, a tab completes, an escape starts a control sequence.
// Without bracketed paste (a plain `cat`, an older shell) that would run what the user never
// meant to run, so the text goes in as one line. Pure; any thread.
#include <string>
#include <string_view>

namespace sayloft::TerminalPasteText {

// Each stretch of line breaks and other control characters, with the spaces touching it,
// becomes one space; everything else is kept as it is.
std::u16string singleLine(std::u16string_view text);

} // namespace sayloft::TerminalPasteText
