#pragma once
// Stand-ins until the e-mail and list layout rules land: each gives its text back unchanged and
// records no edit. Same names and signatures as the real rules, so the driver's chain is final.
// Pure; any thread.
#include <string>
#include <string_view>

#include "rules/FormatEdit.h"

namespace sayloft::DeterministicFormat {

std::u16string applyEmailCommands(std::u16string_view text, FormatEdits& edits);
std::u16string applySpokenSemicolonList(std::u16string_view text, FormatEdits& edits);
std::u16string applySpokenNumberList(std::u16string_view text, FormatEdits& edits);
std::u16string applyAnnouncedLists(std::u16string_view text, FormatEdits& edits);
std::u16string layoutEmail(std::u16string_view text, FormatEdits& edits);

} // namespace sayloft::DeterministicFormat
