#pragma once
// The literal-context test (SpokenCorrections::isLiteralContext) for any prefix of one text, each
// answer the same as the test run on that prefix. The only search that reads a prefix from its
// start, the one for the first spoken instruction, runs once over the whole text on the first
// question; each question after it reads about the prefix's last sentence, so a rule asking
// before each of many matches stays linear in the text's length.
//
// Pure, but the first question fills in the whole-text search: use one object from one thread at
// a time. It holds a view of the text, which must outlive it.
#include <cstddef>
#include <optional>
#include <string_view>

#include "text/TextRange.h"

namespace sayloft::SpokenCorrections {

class LiteralContextIndex {
public:
    explicit LiteralContextIndex(std::u16string_view text);

    // isLiteralContext(text.substr(0, end)); an end past the text means the whole text.
    bool isLiteralContextBefore(std::size_t end);

private:
    std::optional<std::size_t> firstInstructionEnd(std::u16string_view prefix);

    std::u16string_view text_;
    bool searched_ = false;
    std::optional<TextRange> firstInstruction_; // over the whole text, once searched_
};

} // namespace sayloft::SpokenCorrections
