#pragma once
// Cleans a raw transcript by the chosen cleanup level. Pure functions, callable from any
// thread: the patterns and word sets they compile on first use are shared under a lock.
#include "services/CleanupLevel.h"

#include <QString>

namespace sayloft::TranscriptCleanup {

// `capitalizeFirst`: the text starts a sentence; `atLineEnd`: nothing or a line break follows
// the insertion point. Never fails: every level gives a text.
QString clean(const QString& raw, CleanupLevel level, bool capitalizeFirst, bool atLineEnd);

// Cleans a sample dictation at every level, so the patterns and word sets are compiled before
// the first real dictation needs them. Blocks for tens of milliseconds: run it on a worker.
void warmUp();

} // namespace sayloft::TranscriptCleanup
