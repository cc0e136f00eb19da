#pragma once
// Cleans a raw transcript by the chosen cleanup level. Pure functions, callable from any
// thread: the patterns and word sets they compile on first use are shared under a lock.
#include "services/common/CleanupLevel.h"

#include <QString>

#include <optional>

namespace sayloft::TranscriptCleanup {

struct Cleaned {
    QString text;
    // Set when the Format level refused its formatted text and gave a safe text instead.
    std::optional<QString> fallbackReason;
};

// `capitalizeFirst`: the text starts a sentence; `atLineEnd`: nothing or a line break follows
// the insertion point. At the Format level layout runs only when both are true. Never fails:
// every level gives a text.
Cleaned clean(const QString& raw, CleanupLevel level, bool capitalizeFirst, bool atLineEnd);

} // namespace sayloft::TranscriptCleanup
