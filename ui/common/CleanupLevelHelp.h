#pragma once
// The cleanup levels' help texts, as the tray window and the settings window show them: the
// chosen level's description, and all three under the tray window's "?". Pure functions; any thread.
#include "services/common/CleanupLevel.h"

#include <QString>

namespace sayloft::CleanupLevelHelp {

// The description of `level`; the old Medium level is described as Format, which replaced it.
QString forLevel(CleanupLevel level);
// Off, Tidy and Format, one paragraph each.
QString allLevels();

} // namespace sayloft::CleanupLevelHelp
