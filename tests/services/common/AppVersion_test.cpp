/*
 * Checks the texts and flags derived from a version and a build number, first with compute() on
 * chosen pairs and then with the values of this build.
 */
#include "services/common/AppVersion.h"

#include <gtest/gtest.h>

namespace sayloft {
namespace {

TEST(AppVersion, FormsFollowTheVersionAndBuild)
{
    struct Case {
        std::optional<QString> version;
        std::optional<QString> build;
        bool prerelease;
        bool zeroBuild;
        std::optional<int> beta;
        QString display;
        QString shortDisplay;
    };
    // A leading 0, or a first part that is no number, means prerelease, and the next part gives
    // the beta number: 0.12.1 is Beta 12. In "+0..7" the sign is accepted and the empty part
    // skipped, which gives 7. Twenty nines overflow an int, so only "Beta" remains. For 0.9 with
    // build 9 the build would repeat the beta number and is left out of both texts.
    const Case cases[] = {
        { "1.4", "57", false, false, std::nullopt, "v1.4 (57)", "v1.4 (57)" },
        { "0.9", "9", true, true, 9, "v0.9 \u00B7 Beta 9", "v0.9" },
        { "0.12.1", "57", true, false, 12, "v0.12.1 (57) \u00B7 Beta 12", "v0.12.1 (57)" },
        { "0.x", "3", true, false, std::nullopt, "v0.x (3) \u00B7 Beta", "v0.x (3)" },
        { "beta", "3", true, false, std::nullopt, "vbeta (3) \u00B7 Beta", "vbeta (3)" },
        { std::nullopt, std::nullopt, true, false, std::nullopt, "v? (?) \u00B7 Beta", "v? (?)" },
        { "+0..7", "1", true, false, 7, "v+0..7 (1) \u00B7 Beta 7", "v+0..7 (1)" },
        { "2.0", "x", false, false, std::nullopt, "v2.0 (x)", "v2.0 (x)" },
        { "0.99999999999999999999", "1", true, false, std::nullopt, "v0.99999999999999999999 (1) \u00B7 Beta",
            "v0.99999999999999999999 (1)" },
    };
    for (const Case& c : cases) {
        const auto info = AppVersion::compute(c.version, c.build);
        SCOPED_TRACE(info.shortVersion.toStdString());
        EXPECT_EQ(info.isPrerelease, c.prerelease);
        EXPECT_EQ(info.isZeroBuildVersion, c.zeroBuild);
        EXPECT_EQ(info.betaNumber, c.beta);
        EXPECT_EQ(info.displayString, c.display);
        EXPECT_EQ(info.shortDisplayString, c.shortDisplay);
    }
}

TEST(AppVersion, ThisBuildHasAVersion)
{
    EXPECT_EQ(AppVersion::shortVersion(), QStringLiteral(SAYLOFT_VERSION));
    EXPECT_EQ(AppVersion::build(), QStringLiteral(SAYLOFT_BUILD_NUMBER));
    EXPECT_TRUE(AppVersion::displayString().startsWith("v"));
}

} // namespace
} // namespace sayloft
