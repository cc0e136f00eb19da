#pragma once
// What the update-ready card and notice say will happen to a downloaded update, one text per
// route, so that both always say the same, true thing. Constants and pure functions; any thread.
#include "services/updates/UpdateInstallRoute.h"

#include <QString>

namespace sayloft::UpdateReadyTexts {

// The card's second sentence.
inline const QString installsAtQuit = QStringLiteral("It will install automatically when you quit Sayloft.");
inline const QString installsAtRestart = QStringLiteral("It will install automatically when you restart your computer.");
inline const QString asksForPassword = QStringLiteral("Install and Reopen asks for an administrator's password.");

// The notice's body.
inline const QString noticeAtQuit = QStringLiteral(
    "Click to install and reopen now, or the update will install automatically when you quit.");
inline const QString noticeAtRestart = QStringLiteral(
    "Click to install and reopen now, or the update will install automatically when you restart your computer.");
inline const QString noticeAsksForPassword = QStringLiteral(
    "Click to install and reopen now; installing asks for an administrator's password.");

// The card's sentence and the notice's body for a route.
struct RouteTexts {
    const QString& whatHappens;
    const QString& noticeBody;
};

inline RouteTexts forRoute(UpdateInstallRoute route)
{
    switch (route) {
    case UpdateInstallRoute::atQuit: return { installsAtQuit, noticeAtQuit };
    case UpdateInstallRoute::atRestart: return { installsAtRestart, noticeAtRestart };
    case UpdateInstallRoute::whenAsked: break;
    }
    return { asksForPassword, noticeAsksForPassword };
}

inline const QString& whatHappens(UpdateInstallRoute route) { return forRoute(route).whatHappens; }
inline const QString& noticeBody(UpdateInstallRoute route) { return forRoute(route).noticeBody; }

// "Version 1.0 is downloaded. " and what will happen to it.
inline QString cardBody(UpdateInstallRoute route, const QString& version)
{
    return QStringLiteral("Version ") + version + QStringLiteral(" is downloaded. ") + whatHappens(route);
}

} // namespace sayloft::UpdateReadyTexts
