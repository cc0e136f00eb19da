#include "format/tidy/TidyLevel.h"

#include "format/common/TailSearch.h"
#include "format/tidy/TidyPass.h"
#include "rules/common/FormatEdit.h"
#include "rules/corrections/SpokenCorrections.h"
#include "rules/fillers/SpokenFillers.h"
#include "text/DictationTextSafety.h"
#include "text/RegexCache.h"
#include "text/RegexMatch.h"
#include "text/Text.h"

namespace sayloft::DeterministicFormat {
namespace {

// The longest word of the unfinished-ending pattern, "scratch that": the pattern is anchored at
// the end, so only that much of a long transcript is searched.
constexpr std::size_t longestUnfinishedEnding = 12;

} // namespace

bool dropsAddedPeriodOfUnfinishedEnding(std::u16string_view raw, std::u16string_view cleaned)
{
    if (cleaned.empty() || cleaned.back() != u'.')
        return false;
    const std::u16string_view trimmed = text::trimmedWhitespaceView(raw);
    if (!trimmed.empty() && trimmed.back() == u'.')
        return false;
    return hasMatchAtEnd(regex(unfinishedEndingPattern), raw, longestUnfinishedEnding);
}

std::u16string tidyLevel(std::u16string_view raw, bool capitalizeFirst, bool finalPeriodAllowed)
{
    const std::u16string original = text::nfc(raw);
    std::u16string cleaned = tidy(original, capitalizeFirst, finalPeriodAllowed, true);
    FormatEdits edits; // the Tidy level keeps no record of the rules' changes
    cleaned = SpokenFillers::remove(cleaned, capitalizeFirst, edits);
    cleaned = SpokenCorrections::apply(cleaned, capitalizeFirst, edits);
    if (dropsAddedPeriodOfUnfinishedEnding(original, cleaned))
        cleaned.pop_back();
    return DictationTextSafety::safeFormattedText(cleaned, original);
}

} // namespace sayloft::DeterministicFormat
