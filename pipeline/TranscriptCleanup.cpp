/*
 * Maps the cleanup level to one of three treatments: the raw text untouched, a light tidy, or the
 * full formatter, the only one that can report a fallback reason.
 */
#include "pipeline/TranscriptCleanup.h"

#include "format/FormatLevel.h"
#include "format/tidy/TidyLevel.h"
#include "platform/base/Utf16.h"

#include <string_view>

namespace sayloft::TranscriptCleanup {

Cleaned clean(const QString& raw, CleanupLevel level, bool capitalizeFirst, bool atLineEnd)
{
    // The view owns no characters; each cleaned text is copied into a new QString.
    const std::u16string_view text = utf16View(raw);
    switch (level) {
    case CleanupLevel::none:
        return {raw, std::nullopt};
    case CleanupLevel::light:
        // The final period belongs only where nothing but a line break follows the cursor.
        return {QString::fromStdU16String(DeterministicFormat::tidyLevel(text, capitalizeFirst, atLineEnd)), std::nullopt};
    // Both levels give identical results.
    case CleanupLevel::format:
    case CleanupLevel::medium: {
        DeterministicFormat::Result result = DeterministicFormat::format(text, capitalizeFirst, atLineEnd);
        std::optional<QString> reason;
        if (result.fallbackReason)
            reason = QString::fromStdU16String(*result.fallbackReason);
        return {QString::fromStdU16String(result.text), reason};
    }
    }
    // A value outside the enum still yields the raw words.
    return {raw, std::nullopt};
}

} // namespace sayloft::TranscriptCleanup
