// Tooltips broken into readable lines.
#include "ui/common/ReadableToolTips.h"

#include "ui/common/CleanupLevelHelp.h"

#include <QRegularExpression>
#include <QStringList>
#include <gtest/gtest.h>

namespace sayloft {
namespace {

TEST(ReadableToolTipsTest, LongLinesBreakAtSpacesIntoLinesOfAboutFiftyCharacters)
{
    struct Case {
        QString in;
        QString out;
    };
    const Case cases[] = {
        { "Short help.", "Short help." },
        { "", "" },
        { "Hold this key, speak, release. Your words appear where you were typing.",
            "Hold this key, speak, release. Your words appear\nwhere you were typing." },
        // Line breaks of the text are kept; each paragraph is wrapped on its own.
        { "First.\n\nSecond.", "First.\n\nSecond." },
        // A word longer than a line stays whole.
        { QString(60, 'x') + " end", QString(60, 'x') + "\nend" },
        // Rich text is Qt's to wrap.
        { "<b>Bold</b> " + QString(80, 'y'), "<b>Bold</b> " + QString(80, 'y') },
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReadableToolTips::wrapped(c.in), c.out) << c.in.toStdString();

    // The tray window's cleanup help: three paragraphs, no line over the limit, no word lost.
    const QString help = CleanupLevelHelp::allLevels();
    const QString shown = ReadableToolTips::wrapped(help);
    for (const QString& line : shown.split('\n'))
        EXPECT_LE(line.size(), ReadableToolTips::lineLength) << line.toStdString();
    EXPECT_EQ(shown.split(QRegularExpression("\\s+")), help.split(QRegularExpression("\\s+")));
    EXPECT_EQ(shown.count("\n\n"), 2);
}

} // namespace
} // namespace sayloft
