#include "pipeline/TranscriptCleanup.h"

#include <gtest/gtest.h>

namespace sayloft {
namespace {

TEST(TranscriptCleanup, EachLevel)
{
    const QString raw = QStringLiteral("um so we we went home");
    EXPECT_EQ(TranscriptCleanup::clean(raw, CleanupLevel::none, true, true), raw);
    EXPECT_EQ(TranscriptCleanup::clean(raw, CleanupLevel::light, true, true), QStringLiteral("So we went home."));
    // Mid-sentence and before other text: no capital, no final period.
    EXPECT_EQ(TranscriptCleanup::clean(raw, CleanupLevel::light, false, false), QStringLiteral("so we went home"));
    // The Format level inserts the recogniser's text until it is wired in.
    EXPECT_EQ(TranscriptCleanup::clean(raw, CleanupLevel::format, true, true), raw);
    EXPECT_EQ(TranscriptCleanup::clean(raw, CleanupLevel::medium, true, true), raw);
}

TEST(TranscriptCleanup, TidyKeepsEveryCharacterAcrossTheConversion)
{
    // Characters outside the BMP and a decomposed accent survive the QString round trip.
    EXPECT_EQ(TranscriptCleanup::clean(QStringLiteral("caf\u0065\u0301 \U0001F600 is open"), CleanupLevel::light, true, true),
        QStringLiteral("Caf\u00E9 \U0001F600 is open."));
    EXPECT_EQ(TranscriptCleanup::clean(QString(), CleanupLevel::light, true, true), QString());
    EXPECT_EQ(TranscriptCleanup::clean(QStringLiteral("  "), CleanupLevel::light, true, true), QStringLiteral("  "));
    // A quoted literal the pass would change: the raw transcript comes back.
    const QString quoted = QStringLiteral("she wrote \"um hi\" to me");
    EXPECT_EQ(TranscriptCleanup::clean(quoted, CleanupLevel::light, true, true), quoted);
}

} // namespace
} // namespace sayloft
