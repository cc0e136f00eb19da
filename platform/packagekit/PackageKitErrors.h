#pragma once
// PackageKit's numbers (error codes, exit kinds, flag bits) and the sentence a person reads for
// each error. Pure functions; any thread.
#include "platform/PackageUpdates.h"

#include <QString>

#include <cstdint>

namespace sayloft::PackageKitErrors {

// PackageKit's exit kinds of a finished transaction.
inline constexpr uint32_t exitSuccess = 1;
inline constexpr uint32_t exitCancelled = 3;
inline constexpr uint32_t exitNeedUntrusted = 8;

// The info of a package that is an update held back (PackageKit's "blocked").
inline constexpr uint32_t infoBlocked = 9;

// Transaction flag bits (1 << the flag's number).
inline constexpr uint64_t onlyTrusted = uint64_t { 1 } << 1;
inline constexpr uint64_t onlyDownload = uint64_t { 1 } << 3;
// Filter bit "no filter".
inline constexpr uint64_t filterNone = uint64_t { 1 } << 1;

// The error family every PackageKit error code is reported under.
inline const QString domain = QStringLiteral("org.freedesktop.PackageKit");

// Whether the code says a package or its source failed the signature check.
bool isUntrusted(uint32_t code);
// The error for PackageKit's error code and its own details text.
PackageError fromErrorCode(uint32_t code, const QString& details);
// A transaction that finished without success and without an error code.
PackageError fromExit(uint32_t exit);
// The daemon left the bus while a transaction was running.
PackageError daemonGone();

// "name;version;arch;data" -> its parts; nothing when the id does not have four parts or its
// name or version is empty.
std::optional<PackageRef> parsePackageId(const QString& id);

} // namespace sayloft::PackageKitErrors
