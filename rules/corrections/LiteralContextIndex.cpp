#include "rules/corrections/LiteralContextIndex.h"

#include <algorithm>
#include <memory>

#include <unicode/regex.h>

#include "rules/common/SpokenCorrectionsRegex.h"
#include "rules/corrections/SpokenCorrectionsRules.h"
#include "text/RegexMatch.h"

namespace sayloft::SpokenCorrections {
namespace {

constexpr std::u16string_view sentenceMarks = u".!?";

// End of an instruction match starting exactly at `start` of the text, or nothing.
std::optional<std::size_t> instructionEndAt(std::u16string_view text, std::size_t start)
{
    const icu::RegexPattern* compiled = regex(instructionPattern());
    if (!compiled)
        return std::nullopt;
    UErrorCode status = U_ZERO_ERROR;
    const icu::UnicodeString input = icuView(text);
    std::unique_ptr<icu::RegexMatcher> matcher(compiled->matcher(input, status));
    if (U_FAILURE(status) || !matcher)
        return std::nullopt;
    if (!matcher->lookingAt(static_cast<int64_t>(start), status) || U_FAILURE(status))
        return std::nullopt;
    const int64_t end = matcher->end64(status);
    if (U_FAILURE(status) || end < 0)
        return std::nullopt;
    return static_cast<std::size_t>(end);
}

} // namespace

LiteralContextIndex::LiteralContextIndex(std::u16string_view text)
    : text_(text)
{
}

bool LiteralContextIndex::isLiteralContextBefore(std::size_t end)
{
    const std::u16string_view prefix = text_.substr(0, std::min(end, text_.size()));
    return isLiteralContextAfterInstruction(prefix, firstInstructionEnd(prefix));
}

// An instruction match starts at the text start or on a sentence mark and reads no further mark,
// so a start before the prefix's last candidate start reads nothing at or past the prefix end:
// there the whole text's first match holds. Only the last candidate start is tried again on the
// prefix itself, where "\b" sees the prefix end instead of the character that follows it.
std::optional<std::size_t> LiteralContextIndex::firstInstructionEnd(std::u16string_view prefix)
{
    if (!searched_) {
        searched_ = true;
        if (const std::optional<RegexMatch> match = regex::firstMatch(regex(instructionPattern()), text_))
            firstInstruction_ = match->range();
    }
    const std::size_t lastMark = prefix.find_last_of(sentenceMarks);
    const std::size_t lastStart = lastMark == std::u16string_view::npos ? 0 : lastMark;
    if (firstInstruction_ && firstInstruction_->location < lastStart)
        return firstInstruction_->end();
    return instructionEndAt(prefix, lastStart);
}

} // namespace sayloft::SpokenCorrections
