/*
 * Maps an update state to everything the updates column and the card display. look() first fills
 * in the version texts and the beta-notes flag, which apply to every state, and the branch for the
 * state then sets the fields it needs. Fields a branch leaves alone keep their defaults: no row,
 * no card, secondary tone and a disabled button.
 */
#include "ui/tray/UpdateSectionPresentation.h"

#include "services/updates/UpdateReadyTexts.h"
#include "ui/tray/UpdateTexts.h"

namespace sayloft::UpdateSectionPresentation {

Look look(const UpdatePresentationState& state, bool canCheck, const QString& shortDisplayString, bool isPrerelease,
    std::optional<Unavailable> unavailable, UpdateInstallRoute route, const QString& installProblem)
{
    using Kind = UpdatePresentationState::Kind;
    Look result;
    result.showsBetaNotes = isPrerelease;
    result.versionLine = shortDisplayString;
    result.versionAccessible = QStringLiteral("Version ") + shortDisplayString;
    switch (state.kind) {
    case Kind::ready: {
        const QString& v = state.value;
        // Adds the prefix only where it is absent: "1.4" and "v1.4" both show as "v1.4". The
        // spoken text and the card use the value as it came.
        const QString shown = v.startsWith(QLatin1Char('v')) ? v : QStringLiteral("v") + v;
        result.versionLine = shortDisplayString + UpdateTexts::arrow + shown;
        result.versionAccessible = QStringLiteral("Version ") + shortDisplayString + QStringLiteral(". Version ") + v
            + QStringLiteral(" is ready to install.");
        result.versionEmphasised = true;
        result.versionHelp = UpdateReadyTexts::whatHappens(route);
        // This is the one branch that sets cardVersion, and the card is visible exactly while it
        // has a value.
        result.cardVersion = v;
        result.cardText = UpdateReadyTexts::cardBody(route, v);
        // The card keeps the action; the row says why the last attempt did not install.
        if (!installProblem.isEmpty()) {
            // Without a problem the row stays Row::nothing, so a ready version has neither text
            // nor a check button under it.
            result.row = Row::text;
            result.rowText = installProblem;
            result.rowAccessible = installProblem;
        }
        break;
    }
    case Kind::installing:
        result.row = Row::text;
        result.rowText = UpdateTexts::installing;
        result.rowAccessible = UpdateTexts::installing;
        result.rowTone = Tone::updateReady;
        break;
    case Kind::updated:
        result.row = Row::text;
        result.rowText = UpdateTexts::updatedTo + state.value;
        result.rowAccessible = QStringLiteral("Updated to version ") + state.value;
        result.rowTone = Tone::scoreStrong;
        break;
    case Kind::error:
        // The reason is consulted in the error state alone; in other states a start error does not
        // change the row.
        if (unavailable) {
            result.row = Row::text;
            result.rowText = *unavailable == Unavailable::notFromPackage ? UpdateTexts::notFromPackage : UpdateTexts::noPackageManager;
            result.rowAccessible = result.rowText;
            break;
        }
        // The message itself is not shown here.
        result.row = Row::checkButton;
        result.rowText = UpdateTexts::tryAgain;
        result.rowAccessible = UpdateTexts::tryAgain;
        // When no check is possible the button stays visible but disabled.
        result.rowEnabled = canCheck;
        break;
    case Kind::current:
        result.row = Row::checkButton;
        result.rowText = UpdateTexts::checkForUpdates;
        result.rowAccessible = UpdateTexts::checkForUpdates;
        result.rowEnabled = canCheck;
        break;
    case Kind::checking:
        result.row = Row::text;
        result.rowText = UpdateTexts::checking;
        result.rowAccessible = UpdateTexts::checking;
        break;
    }
    return result;
}

} // namespace sayloft::UpdateSectionPresentation
