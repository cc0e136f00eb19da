#pragma once
// One change made by a formatting rule.
#include <string>
#include <vector>

namespace sayloft {

struct FormatEdit {
    std::u16string rule;   // kebab-case rule identifier
    std::u16string before; // the text the rule matched (or the whole text)
    std::u16string after;  // what replaced it

    bool operator==(const FormatEdit&) const = default;
};

using FormatEdits = std::vector<FormatEdit>;

} // namespace sayloft
