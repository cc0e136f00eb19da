#pragma once
// A comma before "not" when an instruction names a destination and then the one it is not:
// "Send the contract to Anna not Ben" -> "Send the contract to Anna, not Ben".
//
// Pure functions over the shared regex cache and protected-span memo; any thread.
#include <string>
#include <string_view>

#include "rules/common/FormatEdit.h"
#include "text/RegexMatch.h"

namespace sayloft::DeterministicFormat {

inline constexpr std::u16string_view destinationContrastCommaRule = u"destination-contrast-comma";

// Group 1 (verb to the first destination), ", not ", group 2 (the second destination).
std::u16string destinationContrastReplacement(const RegexMatch& match, std::u16string_view text);

// Every contrast outside protected spans gains its comma; one edit per match, last to first.
std::u16string applyDestinationContrastComma(std::u16string_view text, FormatEdits& edits);

} // namespace sayloft::DeterministicFormat
