/*
 * Turns PackageKit's error codes, exit kinds and package ids into values the rest of the program
 * can show or use. A failure becomes a PackageError with a sentence for the user in its
 * description and the raw cause in its details. A missing trusted signature reads the same whether
 * it is reported as an error code or as an exit kind. The functions keep no state.
 */
#include "platform/packagekit/PackageKitErrors.h"

#include <QStringList>

namespace sayloft::PackageKitErrors {

namespace {

// PackageKit's error numbers that the texts below single out.
constexpr uint32_t noNetwork = 2;
constexpr uint32_t gpgFailure = 5;
constexpr uint32_t packageDownloadFailed = 10;
constexpr uint32_t transactionCancelled = 17;
constexpr uint32_t cannotGetLock = 26;
constexpr uint32_t badGpgSignature = 30;
constexpr uint32_t missingGpgSignature = 31;
constexpr uint32_t noSpaceOnDevice = 46;
constexpr uint32_t notAuthorized = 48;
constexpr uint32_t cannotInstallRepoUnsigned = 50;
constexpr uint32_t cannotUpdateRepoUnsigned = 51;

} // namespace

// The signature failures count as one case. A further code of this kind has to be added here to
// get the same sentence from fromErrorCode().
bool isUntrusted(uint32_t code)
{
    switch (code) {
    case gpgFailure:
    case badGpgSignature:
    case missingGpgSignature:
    case cannotInstallRepoUnsigned:
    case cannotUpdateRepoUnsigned:
        return true;
    default:
        return false;
    }
}

PackageError fromErrorCode(uint32_t code, const QString& details)
{
    PackageError error;
    error.domain = domain;
    error.code = code;
    error.details = details;
    // Decided first because these codes have no case in the switch below: they would fall to its
    // default, which prefers the package manager's own text.
    if (isUntrusted(code)) {
        error.description = QStringLiteral("The update is not signed by a trusted source, so it was not used.");
        return error;
    }
    switch (code) {
    case noNetwork:
        error.description = QStringLiteral("No network connection. Connect to the internet and try again.");
        break;
    case notAuthorized:
        error.description = QStringLiteral("Updating Sayloft needs an administrator's permission, which was not given.");
        // Among the codes handled here only this one sets the flag, so a refusal can be told from
        // a failure without comparing texts.
        error.refusedByPolicy = true;
        break;
    case cannotGetLock:
        error.description = QStringLiteral("Another program is changing software right now. Try again when it has finished.");
        break;
    case noSpaceOnDevice:
        error.description = QStringLiteral("There is not enough disk space for the update.");
        break;
    case packageDownloadFailed:
        error.description = QStringLiteral("The update could not be downloaded.");
        break;
    case transactionCancelled:
        error.description = QStringLiteral("The update was cancelled.");
        break;
    default:
        // Code 99 with blank details gives "The package manager could not finish (error 99).";
        // with " disk failed " it gives "disk failed". The details field keeps the text untrimmed.
        error.description = details.trimmed().isEmpty()
            ? QStringLiteral("The package manager could not finish (error %1).").arg(code)
            : details.trimmed();
        break;
    }
    return error;
}

PackageError fromExit(uint32_t exit)
{
    PackageError error;
    error.domain = domain;
    // The field holds an exit kind here but an error code in fromErrorCode(). The two are numbered
    // separately, so the number alone does not tell the cause.
    error.code = exit;
    error.details = QStringLiteral("transaction finished with exit kind %1").arg(exit);
    if (exit == exitNeedUntrusted)
        error.description = QStringLiteral("The update is not signed by a trusted source, so it was not used.");
    else if (exit == exitCancelled)
        error.description = QStringLiteral("The update was cancelled.");
    else
        error.description = QStringLiteral("The package manager could not finish the update.");
    return error;
}

PackageError daemonGone()
{
    // The code is 0 because the daemon left without sending one.
    return { domain, 0, QStringLiteral("The package manager stopped before the update finished."),
        QStringLiteral("org.freedesktop.PackageKit left the system bus during a transaction") };
}

std::optional<PackageRef> parsePackageId(const QString& id)
{
    // An id reads name;version;arch;data: "sayloft;1.2.0;amd64;installed" yields the whole id,
    // "sayloft" and "1.2.0". split() keeps empty parts, so "sayloft;1.2.0;amd64;" still has four
    // and is accepted, while an empty name or version is not.
    const QStringList parts = id.split(QLatin1Char(';'));
    if (parts.size() != 4 || parts[0].isEmpty() || parts[1].isEmpty())
        return std::nullopt;
    return PackageRef { id, parts[0], parts[1] };
}

} // namespace sayloft::PackageKitErrors
