/*
 * Checks how package ids are taken apart and how error and exit codes become a description, a code
 * and a policy flag.
 */
#include "platform/packagekit/PackageKitErrors.h"

#include <gtest/gtest.h>

namespace sayloft {
namespace {

TEST(PackageKitErrors, PackageIdsSplitIntoTheirFourParts)
{
    const auto ref = PackageKitErrors::parsePackageId("sayloft;0.2.0-1;amd64;local");
    ASSERT_TRUE(ref);
    EXPECT_EQ(ref->name, "sayloft");
    EXPECT_EQ(ref->version, "0.2.0-1");
    // Too few parts (none, one or three), too many (five), and an empty name or version are each
    // refused.
    for (const char* bad : { "", "sayloft", "sayloft;0.2;amd64", ";0.2;amd64;x", "sayloft;;amd64;x", "a;b;c;d;e" })
        EXPECT_FALSE(PackageKitErrors::parsePackageId(bad)) << bad;
}

TEST(PackageKitErrors, SignatureFailuresReadAsUntrustedAndOthersKeepTheirDetails)
{
    for (uint32_t code : { 5u, 30u, 31u, 50u, 51u }) {
        EXPECT_TRUE(PackageKitErrors::isUntrusted(code)) << code;
        EXPECT_TRUE(PackageKitErrors::fromErrorCode(code, "x").description.contains("trusted")) << code;
    }
    EXPECT_TRUE(PackageKitErrors::fromExit(PackageKitErrors::exitNeedUntrusted).description.contains("trusted"));
    EXPECT_FALSE(PackageKitErrors::isUntrusted(2));
    // Details are trimmed; when they are empty, a sentence with the error number takes their
    // place, so code 16 still tells the user something.
    EXPECT_EQ(PackageKitErrors::fromErrorCode(16, " backend said no ").description, "backend said no");
    EXPECT_EQ(PackageKitErrors::fromErrorCode(16, "").description, "The package manager could not finish (error 16).");
    EXPECT_EQ(PackageKitErrors::fromErrorCode(48, "").code, 48);
    EXPECT_TRUE(PackageKitErrors::fromErrorCode(48, "").refusedByPolicy);
    EXPECT_FALSE(PackageKitErrors::fromErrorCode(2, "").refusedByPolicy);
}

} // namespace
} // namespace sayloft
