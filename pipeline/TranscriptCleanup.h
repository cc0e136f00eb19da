#pragma once
// Cleans a raw transcript by the chosen cleanup level. Pure functions, callable from any
// thread: the patterns and word sets they compile on first use are shared under a lock.
#include "services/CleanupLevel.h"

#include <QString>

namespace sayloft::TranscriptCleanup {

// `capitalizeFirst`: the text starts a sentence; `atLineEnd`: nothing or a line break follows
// the insertion point. Never fails: every level gives a text.
QString clean(const QString& raw, CleanupLevel level, bool capitalizeFirst, bool atLineEnd);

} // namespace sayloft::TranscriptCleanup
