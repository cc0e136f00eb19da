// The lines a recent dictation takes in the tray window: in full, or as a preview of two lines.
#include "ui/common/TrayWindowWidgets.h"

#include <QFont>
#include <QFontMetrics>
#include <gtest/gtest.h>

namespace sayloft {
namespace {

const QString laidOut = QStringLiteral("Dear team,\n\nThe meeting moved to Friday.\n\nThanks,\nSam");

TEST(TrayWindowWidgetsTest, APreviewJoinsTheLinesWithSpacesAndShowsWhatFits)
{
    const QFont font;
    const QString joined = QStringLiteral("Dear team, The meeting moved to Friday. Thanks, Sam");
    const int wide = QFontMetrics(font).horizontalAdvance(joined) + 20;

    // Room for all of it: one line, the words of every line, no "…".
    EXPECT_EQ(wrappedLines(laidOut, font, wide, 2), QStringList { joined });

    // Narrow: two lines full of words, the second cut with "…", never a line of dots alone.
    const int narrow = wide / 3;
    const QStringList two = wrappedLines(laidOut, font, narrow, 2);
    ASSERT_EQ(two.size(), 2);
    EXPECT_TRUE(two[0].startsWith(QStringLiteral("Dear team, The"))) << two[0].toStdString();
    EXPECT_TRUE(two[1].endsWith(QChar(0x2026))) << two[1].toStdString();
    EXPECT_GT(two[1].size(), 4) << two[1].toStdString();
    for (const QString& line : two)
        EXPECT_LE(QFontMetrics(font).horizontalAdvance(line), narrow) << line.toStdString();
    // A one-line dictation of the same words shows the same preview.
    EXPECT_EQ(wrappedLines(joined, font, narrow, 2), two);
}

TEST(TrayWindowWidgetsTest, TheLatestDictationKeepsItsLineBreaks)
{
    const QFont font;
    EXPECT_EQ(wrappedLines(laidOut, font, 2000, 0),
        (QStringList { "Dear team,", "", "The meeting moved to Friday.", "", "Thanks,", "Sam" }));
    EXPECT_EQ(wrappedLines(QStringLiteral("one\r\ntwo"), font, 2000, 0), (QStringList { "one", "two" }));
    EXPECT_EQ(wrappedLines(QString(), font, 2000, 2), QStringList { QString() });
}

} // namespace
} // namespace sayloft
