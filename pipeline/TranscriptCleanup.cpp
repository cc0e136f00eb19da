#include "pipeline/TranscriptCleanup.h"

#include "format/TidyLevel.h"
#include "platform/base/Utf16.h"

#include <string_view>

namespace sayloft::TranscriptCleanup {

QString clean(const QString& raw, CleanupLevel level, bool capitalizeFirst, bool atLineEnd)
{
    switch (level) {
    case CleanupLevel::none:
        return raw;
    case CleanupLevel::light: {
        const std::u16string_view text = utf16View(raw);
        // The final period belongs only where nothing but a line break follows the cursor.
        return QString::fromStdU16String(DeterministicFormat::tidyLevel(text, capitalizeFirst, atLineEnd));
    }
    case CleanupLevel::format:
    case CleanupLevel::medium:
        // The Format level is wired in when it lands; until then it inserts the recogniser's text.
        return raw;
    }
    return raw;
}

} // namespace sayloft::TranscriptCleanup
