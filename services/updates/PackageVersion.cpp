/*
 * Reduces a Debian version to its upstream part: one pass refuses foreign characters, then the
 * epoch is cut at the first colon and the revision at the last dash. "1:2.3-rc1-4" loses "1:" and
 * then "-4", which gives "2.3-rc1".
 */
#include "services/updates/PackageVersion.h"

namespace sayloft::PackageVersion {

namespace {

bool allowed(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'0' && u <= u'9') || (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z')
        || u == u'.' || u == u'+' || u == u'~' || u == u'-' || u == u':';
}

bool allDigits(const QString& text)
{
    // Without this test the loop would accept an empty text, and ":1.0" would pass as having an
    // epoch.
    if (text.isEmpty())
        return false;
    for (QChar c : text) {
        if (c.unicode() < u'0' || c.unicode() > u'9')
            return false;
    }
    return true;
}

} // namespace

std::optional<QString> displayVersion(const QString& debianVersion)
{
    for (QChar c : debianVersion) {
        if (!allowed(c))
            return std::nullopt;
    }
    QString upstream = debianVersion;
    if (const qsizetype colon = upstream.indexOf(QLatin1Char(':')); colon >= 0) {
        if (!allDigits(upstream.left(colon)))
            return std::nullopt;
        upstream = upstream.mid(colon + 1);
    }
    // The epoch's colon is gone by now, so "1:2:3" is refused here.
    if (upstream.contains(QLatin1Char(':')))
        return std::nullopt;
    if (const qsizetype dash = upstream.lastIndexOf(QLatin1Char('-')); dash >= 0) {
        if (dash == upstream.size() - 1)
            return std::nullopt; // an empty revision
        upstream = upstream.left(dash);
    }
    // The empty test comes first because upstream[0] needs a character.
    if (upstream.isEmpty() || upstream[0].unicode() < u'0' || upstream[0].unicode() > u'9')
        return std::nullopt;
    return upstream;
}

} // namespace sayloft::PackageVersion
