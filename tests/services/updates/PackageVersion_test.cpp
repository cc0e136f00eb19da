/*
 * Checks that a Debian version is shown as its upstream part, without epoch and revision, and that
 * malformed input gives no version.
 */
#include "services/updates/PackageVersion.h"

#include <gtest/gtest.h>

namespace sayloft {
namespace {

TEST(PackageVersion, ShowsTheUpstreamPartOfADebianVersion)
{
    // 1:0.2.0-1 loses the 1: before and the -1 after; an empty upstream part, an empty revision or
    // a non-numeric epoch is rejected.
    const std::vector<std::pair<QString, std::optional<QString>>> cases {
        { "0.2.0", "0.2.0" },
        { "0.2.0-1", "0.2.0" },
        { "1:0.2.0-1", "0.2.0" },
        { "1.0-2-3", "1.0-2" }, // only the last "-" starts the revision
        { "1.0~rc1+dfsg-1", "1.0~rc1+dfsg" },
        { "", std::nullopt },
        { "-1", std::nullopt },
        { "1.0-", std::nullopt },
        { "x:1.0", std::nullopt },
        { "1:2:3", std::nullopt },
        { "beta-1", std::nullopt },
        { "1.0 beta", std::nullopt },
        { "1.0;amd64", std::nullopt },
    };
    for (const auto& [input, expected] : cases)
        EXPECT_EQ(PackageVersion::displayVersion(input), expected) << input.toStdString();
}

} // namespace
} // namespace sayloft
