#pragma once
// The application's version and build number, and the two forms the windows show.
// Pre-release builds are those whose major version is 0.
#include <QString>
#include <QStringList>

#include <optional>

namespace sayloft {

namespace AppVersion {

// The version facts of one build; `compute` works on any of them so the rules can be tested.
struct Info {
    QString shortVersion; // "?" when unknown
    QString build;        // "?" when unknown
    bool isPrerelease = true;
    std::optional<int> betaNumber;
    bool isZeroBuildVersion = false;
    QString displayString;
    QString shortDisplayString;
};

// Builds every value from the raw version and build strings (nullopt = missing).
Info compute(const std::optional<QString>& shortVersion, const std::optional<QString>& build);

// This build (the version and build number compiled in).
QString shortVersion();
QString build();
bool isPrerelease();
std::optional<int> betaNumber();
bool isZeroBuildVersion();
QString displayString();
QString shortDisplayString();

// "1.4.0" -> {"1","4","0"}: the pieces between dots, empty pieces dropped.
QStringList components(const QString& version);
// An optional leading sign then decimal digits, within range; nothing otherwise.
std::optional<long long> decimalInteger(const QString& text);

} // namespace AppVersion

} // namespace sayloft
