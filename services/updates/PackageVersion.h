#pragma once
// The version a person reads from a Debian package version: "[epoch:]upstream[-revision]"
// gives "upstream". Pure function; any thread.
#include <QString>

#include <optional>

namespace sayloft::PackageVersion {

// Nothing when the text is not a Debian version: empty, an epoch that is not a number, an
// upstream part that is empty or does not start with a digit, or a character Debian does not
// allow.
std::optional<QString> displayVersion(const QString& debianVersion);

} // namespace sayloft::PackageVersion
