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

void warmUp()
{
    // Fillers, a self-correction, spoken punctuation, numbers, an address and a list: enough
    // to reach every rule family once.
    const QString sample = QStringLiteral(
        "um so i think we should uh meet on tuesday no wait wednesday at three thirty pm comma "
        "send it to john dot smith at example dot com period first apples second pears third "
        "plums new line the total is twenty five dollars and fifty cents question mark "
        "i mean it's about whether we can you know scratch that because");
    for (const CleanupLevel level : { CleanupLevel::none, CleanupLevel::light, CleanupLevel::format, CleanupLevel::medium })
        for (const bool capitalizeFirst : { true, false })
            (void)clean(sample, level, capitalizeFirst, true);
}

} // namespace sayloft::TranscriptCleanup
