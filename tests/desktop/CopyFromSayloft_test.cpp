// A copy made in Sayloft's own windows is the user's clipboard like any other: the real
// application on the rig, a real click copying a recent dictation in the tray window (then
// "Copy email text" in the review window), then a dictation pasted into another application's
// field; afterwards the clipboard holds that copy again, and no snapshot waited on our own window.
#include "platform/SettingsFile.h"
#include "services/words/HistoryStore.h"
#include "ui/common/TrayWindowTexts.h"
#include "ui/review/SampleReviewTexts.h"

#include "desktop/AppUnderTest.h"
#include "desktop/AtspiFocus.h"
#include "desktop/DesktopRig.h"
#include "desktop/ScreenWindows.h"
#include "TextTarget.h"

#include <QDateTime>
#include <QFile>
#include <QUuid>
#include <gtest/gtest.h>

#include <X11/keysym.h>

namespace sayloft {
namespace {

using desktoptest::findOnScreen;
using desktoptest::playIntoMicrophone;
using desktoptest::screenRectOf;
using testing::pumpFor;
using testing::pumpUntil;

using desktoptest::goForward;

class CopyFromSayloftTest : public desktoptest::AppUnderTest {
protected:
    CopyFromSayloftTest() : AppUnderTest({ .afterClick = 0.3, .afterTap = 0.1 }) {}

    void SetUp() override
    {
        AppUnderTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(QFile::exists(goForward));
        ASSERT_TRUE(target.started());
    }

    // The clipboard's text as another application reads it.
    QString clipboardText()
    {
        const QString answer = target.send("clipboard").value_or(QString());
        return answer.section(QStringLiteral(" text="), 1).section(QStringLiteral(" png="), 0, 0);
    }

    // Opens the tray window with a click on the icon; true once `element` shows in it.
    bool openTrayWindowShowing(const QString& element)
    {
        const auto icon = findOnScreen(QStringLiteral("(\"sayloft\""), 2, 64);
        if (!icon)
            return false;
        x.click(icon->center());
        return pumpUntil([&] { return screenRectOf(QStringLiteral("sayloft"), element).has_value(); }, 10);
    }

    // A real click on the element of Sayloft's windows named `name`.
    // Where it clicked, or nothing when no such element showed.
    std::optional<QPoint> clickOn(const QString& name, unsigned button = 1)
    {
        std::optional<QRect> where;
        if (!pumpUntil([&] { return (where = screenRectOf(QStringLiteral("sayloft"), name)).has_value(); }, 10))
            return std::nullopt;
        x.click(where->center(), button);
        return where->center();
    }

    // Holds the talk key while the recording plays into the focused field; true once the field
    // holds one more "Go forward" than before.
    bool dictateIntoTheField()
    {
        if (!target.focus("text"))
            return false;
        const qsizetype before = target.text("text").value_or(QString()).count(QStringLiteral("Go forward"));
        x.key(XK_Control_R, true);
        const bool fed = playIntoMicrophone(goForward);
        pumpFor(0.3); // the last written audio may still sit in the microphone's fifo
        x.key(XK_Control_R, false);
        return fed && pumpUntil([&] { return target.text("text").value_or(QString()).count(QStringLiteral("Go forward")) > before; }, 30);
    }

    testing::TextTarget target;
};

TEST_F(CopyFromSayloftTest, ACopyFromTheTrayWindowOrTheReviewWindowIsOnTheClipboardAgainAfterAnAutoPaste)
{
    seedFinishedSetup();
    SettingsFile seed(settingsPath());
    seed.setBool("autoPaste", true);
    seed.setString("cleanupLevel", "none");
    HistoryStore::Item earlier;
    earlier.id = QUuid::createUuid();
    earlier.text = QStringLiteral("Remember to water the plants.");
    earlier.date = static_cast<double>(QDateTime::currentSecsSinceEpoch());
    HistoryStore(seed).add(earlier);
    ASSERT_TRUE(launch());
    ASSERT_TRUE(pumpUntil([&] { const auto icon = findOnScreen(QStringLiteral("(\"sayloft\""), 2, 64); return icon && icon->left() > 0; }, 10));

    // The tray window: a click on the recent dictation copies it.
    const QString row = TrayWindowTexts::latestPrefix + earlier.text;
    ASSERT_TRUE(openTrayWindowShowing(row)) << log.toStdString();
    ASSERT_TRUE(clickOn(row));
    ASSERT_TRUE(pumpUntil([&] { return clipboardText() == earlier.text; }, 5)) << clipboardText().toStdString();
    x.tap(XK_Escape);

    ASSERT_TRUE(dictateIntoTheField()) << log.toStdString();
    EXPECT_TRUE(pumpUntil([&] { return clipboardText() == earlier.text; }, 6)) << "the copy is back: " << clipboardText().toStdString();

    // The review window of the dictation just made: "Copy email text" copies the e-mail's text.
    const auto dictated = storedHistory();
    ASSERT_FALSE(dictated.empty());
    ASSERT_TRUE(openTrayWindowShowing(TrayWindowTexts::latestPrefix + dictated.front().text));
    const auto dictatedRow = clickOn(TrayWindowTexts::latestPrefix + dictated.front().text, 3);
    ASSERT_TRUE(dictatedRow);
    ASSERT_TRUE(pumpUntil([&] { return desktoptest::shownAt(*dictatedRow); }, 10)) << "no menu at the row";
    // The context menu: "Copy", then "This was wrong…"
    x.tap(XK_Down);
    x.tap(XK_Down);
    x.tap(XK_Return);
    ASSERT_TRUE(clickOn(SampleReviewTexts::copyEmailText)) << log.toStdString();
    QString emailText;
    ASSERT_TRUE(pumpUntil([&] { return (emailText = clipboardText()).contains(dictated.front().text); }, 5)) << emailText.toStdString();

    ASSERT_TRUE(dictateIntoTheField()) << log.toStdString();
    EXPECT_TRUE(pumpUntil([&] { return clipboardText() == emailText; }, 6)) << "the copy is back: " << clipboardText().toStdString();

    EXPECT_FALSE(log.contains("clipboard capture timed out")) << log.toStdString();
}

} // namespace
} // namespace sayloft
