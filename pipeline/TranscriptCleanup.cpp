#include "pipeline/TranscriptCleanup.h"

namespace sayloft::TranscriptCleanup {

QString clean(const QString& raw, CleanupLevel level, bool capitalizeFirst, bool atLineEnd)
{
    (void)capitalizeFirst;
    (void)atLineEnd;
    switch (level) {
    case CleanupLevel::none:
    case CleanupLevel::light:
    case CleanupLevel::format:
    case CleanupLevel::medium:
        // The formatter's levels are wired in as they land; until then every level inserts
        // the recogniser's text as it came.
        return raw;
    }
    return raw;
}

} // namespace sayloft::TranscriptCleanup
