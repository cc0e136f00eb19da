#pragma once
// The texts of the tray window's updates column and update-ready card, one constant per text.
// Constants: any thread.
#include <QString>

namespace sayloft::UpdateTexts {

inline const QString arrow = QStringLiteral(" \u2192 ");
inline const QString installing = QStringLiteral("Installing update\u2026");
inline const QString updatedTo = QStringLiteral("Updated to ");
inline const QString tryAgain = QStringLiteral("Try update again");
inline const QString checkForUpdates = QStringLiteral("Check for Updates\u2026");
inline const QString checking = QStringLiteral("Checking for updates\u2026");
// Why there are no updates, in place of a check that cannot run.
inline const QString notFromPackage = QStringLiteral("Updates need the installed package");
inline const QString noPackageManager = QStringLiteral("Updates need PackageKit");
inline const QString betaNotes = QStringLiteral("Beta Notes\u2026");
inline const QString betaNotesHelp = QStringLiteral("What changed in this beta and which dictations to try");
// The notes could not be shown: say why, and where the file is.
inline QString noBrowserForBetaNotes(const QString& path)
{
    return QStringLiteral("No web browser is set up to show the beta notes. They're in ") + path;
}
inline QString betaNotesFailed(const QString& path)
{
    return QStringLiteral("Couldn't open the beta notes. They're in ") + path;
}
inline const QString copyPath = QStringLiteral("Copy path");
inline const QString cardTitle = QStringLiteral("A new version is ready");
inline const QString installAndReopen = QStringLiteral("Install and Reopen");
// The card's sentence is in services/updates/UpdateReadyTexts.h, shared with the update-ready notice.

} // namespace sayloft::UpdateTexts
