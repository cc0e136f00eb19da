#include "pipeline/TranscriptCleanup.h"

#include <gtest/gtest.h>

namespace sayloft {
namespace {

QString cleanText(const QString& raw, CleanupLevel level, bool capitalizeFirst, bool atLineEnd)
{
    return TranscriptCleanup::clean(raw, level, capitalizeFirst, atLineEnd).text;
}

TEST(TranscriptCleanup, EachLevel)
{
    const QString raw = QStringLiteral("um so we we went home");
    EXPECT_EQ(cleanText(raw, CleanupLevel::none, true, true), raw);
    EXPECT_EQ(cleanText(raw, CleanupLevel::light, true, true), QStringLiteral("So we went home."));
    // Mid-sentence and before other text: no capital, no final period.
    EXPECT_EQ(cleanText(raw, CleanupLevel::light, false, false), QStringLiteral("so we went home"));
    EXPECT_EQ(cleanText(raw, CleanupLevel::format, true, true), QStringLiteral("So we went home."));
    // A stored older "medium" runs the Format level.
    EXPECT_EQ(cleanText(raw, CleanupLevel::medium, true, true), QStringLiteral("So we went home."));
    EXPECT_EQ(cleanText(raw, CleanupLevel::format, false, false), QStringLiteral("so we went home"));
}

TEST(TranscriptCleanup, FormatLaysOutOnlyAtTheStartOfABlock)
{
    const QString raw = QStringLiteral("we shipped it period separately comma we need a room period");
    const TranscriptCleanup::Cleaned laidOut = TranscriptCleanup::clean(raw, CleanupLevel::format, true, true);
    EXPECT_EQ(laidOut.text, QStringLiteral("We shipped it.\n\nSeparately, we need a room."));
    EXPECT_FALSE(laidOut.fallbackReason);
    // Mid-sentence, or with text after the cursor: no layout, only the tidy steps.
    EXPECT_EQ(cleanText(raw, CleanupLevel::format, false, true), QStringLiteral("we shipped it. Separately, we need a room."));
    EXPECT_EQ(cleanText(raw, CleanupLevel::format, true, false), QStringLiteral("We shipped it. Separately, we need a room."));
}

TEST(TranscriptCleanup, FormatReportsItsSafeFallback)
{
    // A conditional clause split by a full stop: the raw transcript comes back, with its reason.
    const QString raw = QStringLiteral("We can go. If it rains. we stay home");
    const TranscriptCleanup::Cleaned cleaned = TranscriptCleanup::clean(raw, CleanupLevel::format, true, true);
    EXPECT_EQ(cleaned.text, raw);
    ASSERT_TRUE(cleaned.fallbackReason);
    EXPECT_EQ(*cleaned.fallbackReason, QStringLiteral("ambiguous-tidy-conditional-join"));
    // The other levels never report one.
    EXPECT_FALSE(TranscriptCleanup::clean(raw, CleanupLevel::light, true, true).fallbackReason);
    EXPECT_FALSE(TranscriptCleanup::clean(raw, CleanupLevel::none, true, true).fallbackReason);
}

TEST(TranscriptCleanup, TidyKeepsEveryCharacterAcrossTheConversion)
{
    // Characters outside the BMP and a decomposed accent survive the QString round trip.
    EXPECT_EQ(cleanText(QStringLiteral("caf\u0065\u0301 \U0001F600 is open"), CleanupLevel::light, true, true),
        QStringLiteral("Caf\u00E9 \U0001F600 is open."));
    EXPECT_EQ(cleanText(QString(), CleanupLevel::light, true, true), QString());
    EXPECT_EQ(cleanText(QStringLiteral("  "), CleanupLevel::light, true, true), QStringLiteral("  "));
    // A quoted literal the pass would change: the raw transcript comes back.
    const QString quoted = QStringLiteral("she wrote \"um hi\" to me");
    EXPECT_EQ(cleanText(quoted, CleanupLevel::light, true, true), quoted);
    EXPECT_EQ(cleanText(quoted, CleanupLevel::format, true, true), quoted);
}

} // namespace
} // namespace sayloft
