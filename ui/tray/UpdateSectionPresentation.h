#pragma once
// What the tray window's updates column and update-ready card show for an update state: the
// version line, the action row, the beta-notes link and the card. Pure function; any thread.
#include "services/updates/UpdateInstallRoute.h"
#include "services/updates/UpdatePresentationState.h"

#include <QString>

#include <optional>

namespace sayloft::UpdateSectionPresentation {

enum class Tone { secondary, updateReady, scoreStrong };
enum class Row { nothing, text, checkButton };

struct Look {
    QString versionLine;
    QString versionAccessible;
    bool versionEmphasised = false; // semibold in the update-ready colour
    QString versionHelp;            // tooltip: what happens to the ready update
    Row row = Row::nothing;
    QString rowText;
    QString rowAccessible;
    Tone rowTone = Tone::secondary;
    bool rowEnabled = false;
    bool showsBetaNotes = false;
    std::optional<QString> cardVersion; // the card is shown for this version
    QString cardText;                   // the card's sentence
    bool operator==(const Look&) const = default;
};

// Why updates are unavailable, when the update framework did not start.
enum class Unavailable { notFromPackage, noPackageManager };

// `unavailable`: the framework did not start; its error then reads as one line saying why,
// not as a button that cannot work. `route`: what happens to a ready update, said by the card
// and the version line's tooltip. `installProblem`: why the last "Install and Reopen" did not
// install, shown under a ready version.
Look look(const UpdatePresentationState& state, bool canCheck, const QString& shortDisplayString, bool isPrerelease,
    std::optional<Unavailable> unavailable = std::nullopt, UpdateInstallRoute route = UpdateInstallRoute::whenAsked,
    const QString& installProblem = {});

} // namespace sayloft::UpdateSectionPresentation
