/*
 * Picks the help text for one cleanup level or joins all three; light leaves the switch by its
 * break, so it shares the Tidy text with any value outside the listed cases.
 */
#include "ui/common/CleanupLevelHelp.h"

#include "ui/common/TrayWindowTexts.h"

namespace sayloft::CleanupLevelHelp {

QString forLevel(CleanupLevel level)
{
    switch (level) {
    case CleanupLevel::none: return TrayWindowTexts::offHelp;
    case CleanupLevel::format:
    case CleanupLevel::medium: return TrayWindowTexts::formatHelp;
    case CleanupLevel::light: break;
    }
    return TrayWindowTexts::tidyHelp;
}

QString allLevels()
{
    return TrayWindowTexts::offHelp + QStringLiteral("\n\n") + TrayWindowTexts::tidyHelp + QStringLiteral("\n\n") + TrayWindowTexts::formatHelp;
}

} // namespace sayloft::CleanupLevelHelp
