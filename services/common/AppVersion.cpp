/*
 * Derives the version facts and display texts from two raw strings. compute does the work with the
 * help of components and decimalInteger, and each accessor at the end runs it on the compiled-in
 * values and returns one field.
 */
#include "services/common/AppVersion.h"

#include <QStringList>

#include <climits>

namespace sayloft::AppVersion {

QStringList components(const QString& version)
{
    // "1..2" gives {"1","2"}, and an empty version gives an empty list, which compute checks
    // before taking the first piece.
    return version.split(QLatin1Char('.'), Qt::SkipEmptyParts);
}

std::optional<long long> decimalInteger(const QString& text)
{
    qsizetype i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-'))) {
        negative = text[i] == QLatin1Char('-');
        ++i;
    }
    if (i == text.size())
        return std::nullopt;
    long long value = 0;
    for (; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9')
            return std::nullopt;
        const int digit = c - u'0';
        // The sign goes into each digit, not onto the finished number, so the lowest long long is
        // reachable. "-12" runs 0, -1, then -10 - 2 = -12.
        if (__builtin_mul_overflow(value, 10LL, &value)
            || __builtin_add_overflow(value, negative ? -digit : digit, &value))
            return std::nullopt;
    }
    return value;
}

Info compute(const std::optional<QString>& shortVersion, const std::optional<QString>& build)
{
    Info info;
    info.shortVersion = shortVersion.value_or(QStringLiteral("?"));
    info.build = build.value_or(QStringLiteral("?"));

    const QStringList parts = components(info.shortVersion);
    const auto major = parts.isEmpty() ? std::nullopt : decimalInteger(parts.first());
    // A major version that is missing or not a number counts as a pre-release too.
    info.isPrerelease = !major || *major == 0;
    if (info.isPrerelease && parts.size() >= 2) {
        if (const auto beta = decimalInteger(parts[1]); beta && *beta >= INT_MIN && *beta <= INT_MAX)
            info.betaNumber = static_cast<int>(*beta);
    }
    // Version "0.12" with build "12" matches, so the build is not repeated: "v0.12", and "v0.12 ·
    // Beta 12" in full. Version "1.4.0" with build "57" gives "v1.4.0 (57)" for both texts.
    info.isZeroBuildVersion = info.isPrerelease && info.shortVersion == QStringLiteral("0.") + info.build;

    info.shortDisplayString = info.isZeroBuildVersion
        ? QStringLiteral("v") + info.shortVersion
        : QStringLiteral("v%1 (%2)").arg(info.shortVersion, info.build);
    info.displayString = info.shortDisplayString;
    if (info.isPrerelease) {
        info.displayString += QStringLiteral(" \u00B7 ");
        info.displayString += info.betaNumber ? QStringLiteral("Beta %1").arg(*info.betaNumber) : QStringLiteral("Beta");
    }
    return info;
}

namespace {

// Nothing is cached: each call reads the compiled-in facts again, which costs nothing.
Info current()
{
#if defined(SAYLOFT_VERSION)
    // The macro has to expand to a string literal, as QStringLiteral requires.
    const std::optional<QString> version = QStringLiteral(SAYLOFT_VERSION);
#else
    const std::optional<QString> version;
#endif
#if defined(SAYLOFT_BUILD_NUMBER)
    const std::optional<QString> buildNumber = QStringLiteral(SAYLOFT_BUILD_NUMBER);
#else
    const std::optional<QString> buildNumber;
#endif
    return compute(version, buildNumber);
}

} // namespace

QString shortVersion() { return current().shortVersion; }
QString build() { return current().build; }
bool isPrerelease() { return current().isPrerelease; }
std::optional<int> betaNumber() { return current().betaNumber; }
bool isZeroBuildVersion() { return current().isZeroBuildVersion; }
QString displayString() { return current().displayString; }
QString shortDisplayString() { return current().shortDisplayString; }

} // namespace sayloft::AppVersion
