// Dictation into real terminal emulators on the desktop rig, each running `cat > FILE`, so the
// file shows what a paste typed: LXTerminal (VTE) pastes the clipboard on Ctrl+Shift+V, xterm
// pastes PRIMARY on Shift+Insert. One launch of the application serves both; the user's
// clipboard and selection belong to another application and must come back.
#include "desktop/AppUnderTest.h"
#include "desktop/DesktopRig.h"
#include "platform/x11/X11FocusedWindow.h"

#include <QFile>
#include <QProcess>

#include <X11/keysym.h>

namespace sayloft {
namespace {

using testing::pumpFor;
using testing::pumpUntil;

using desktoptest::goForward;

class TerminalPasteTest : public desktoptest::AppUnderTest {
protected:
    TerminalPasteTest() : AppUnderTest({ .afterClick = 0, .afterTap = 0.1 }) {}

    void TearDown() override
    {
        for (QProcess* terminal : { &lxterminal, &xterm }) {
            if (terminal->state() == QProcess::Running) {
                terminal->kill();
                terminal->waitForFinished(3000);
            }
        }
        AppUnderTest::TearDown();
    }

    bool holdTalkKeyWhileSpeaking(const QString& recording)
    {
        x.key(XK_Control_R, true);
        const bool played = desktoptest::playIntoMicrophone(recording);
        x.key(XK_Control_R, false);
        return played;
    }

    static QString contents(const QString& file)
    {
        QFile in(file);
        return in.open(QIODevice::ReadOnly) ? QString::fromUtf8(in.readAll()) : QString("(unreadable)");
    }

    QString clipboardSeenByTarget() { return target->send("clipboard").value_or("no answer"); }

    std::unique_ptr<testing::TextTarget> target;
    QProcess lxterminal;
    QProcess xterm;
};

TEST_F(TerminalPasteTest, DictationsLandInTerminalsAsOneLineAndTheUsersSelectionsComeBack)
{
    ASSERT_TRUE(QFile::exists(goForward));
    const QString topicList = QStringLiteral(SAYLOFT_TEST_DATA_DIR "/format-topic-list.wav");
    target = std::make_unique<testing::TextTarget>();
    ASSERT_TRUE(target->started());
    ASSERT_EQ(target->send("copy"), "ok");
    ASSERT_EQ(target->send("select the user's selection"), "ok");
    const QString userClipboard = "text=user text png=" + target->send("pngmd5").value_or("?");
    seedFinishedSetup();
    SettingsFile settings(settingsPath());
    settings.setBool("autoPaste", true);
    settings.setString("cleanupLevel", "format");
    settings.setString("dictationMicrophoneSelection", "system");
    ASSERT_TRUE(launch());

    // LXTerminal: the Format level lays the two spoken points out on two lines; the terminal
    // gets them as one, so nothing reaches cat until the user presses Return.
    const QString lxFile = home.root() + "/lxterminal.txt";
    ASSERT_TRUE(desktoptest::startTerminal(lxterminal, "lxterminal", "Lxterminal", lxFile));
    ASSERT_TRUE(holdTalkKeyWhileSpeaking(topicList));
    ASSERT_TRUE(pumpUntil([&] { return log.count("insert outcome=pastedAtCursor") == 1; }, 60)) << log.toStdString();
    EXPECT_TRUE(log.contains("paste keystroke Ctrl+Shift+V for window class lxterminal/Lxterminal")) << log.toStdString();
    // The restore waits for the terminal's fetch: once the user's clipboard is back, the
    // terminal has typed what it got.
    EXPECT_TRUE(pumpUntil([&] { return clipboardSeenByTarget().endsWith(userClipboard); }, 6)) << clipboardSeenByTarget().toStdString();
    EXPECT_EQ(contents(lxFile).toStdString(), "") << "a line break reached cat before the user pressed Return";
    x.tap(XK_Return);
    ASSERT_TRUE(pumpUntil([&] { return contents(lxFile).endsWith('\n'); }, 5)) << contents(lxFile).toStdString();
    const QString lxLine = contents(lxFile);
    EXPECT_EQ(lxLine.count('\n'), 1) << lxLine.toStdString();
    // The empty context of a terminal: a capital, no space in front, a space after.
    EXPECT_TRUE(lxLine.startsWith("The first thing is the budget. The second thing")) << lxLine.toStdString();
    EXPECT_TRUE(lxLine.endsWith("timeline. \n")) << lxLine.toStdString();
    ASSERT_FALSE(storedHistory().empty());
    EXPECT_TRUE(storedHistory()[0].text.contains("budget.\nThe second")) << "the history keeps the layout";

    // xterm, started on top: Shift+Insert, with the text on PRIMARY; the user's selection and
    // clipboard come back once xterm fetched it.
    const QString xtermFile = home.root() + "/xterm.txt";
    ASSERT_TRUE(desktoptest::startTerminal(xterm, "xterm", "XTerm", xtermFile));
    ASSERT_TRUE(holdTalkKeyWhileSpeaking(goForward));
    ASSERT_TRUE(pumpUntil([&] { return log.count("insert outcome=pastedAtCursor") == 2; }, 30)) << log.toStdString();
    EXPECT_TRUE(log.contains("paste keystroke Shift+Insert for window class xterm/XTerm")) << log.toStdString();
    EXPECT_TRUE(pumpUntil([&] { return target->send("primary") == "primary text=the user's selection"; }, 6))
        << target->send("primary").value_or("no answer").toStdString();
    EXPECT_EQ(contents(xtermFile).toStdString(), "") << "a line break reached cat before the user pressed Return";
    EXPECT_TRUE(pumpUntil([&] { return clipboardSeenByTarget().endsWith(userClipboard); }, 6)) << clipboardSeenByTarget().toStdString();
    x.tap(XK_Return);
    ASSERT_TRUE(pumpUntil([&] { return contents(xtermFile).endsWith('\n'); }, 5)) << contents(xtermFile).toStdString();
    EXPECT_EQ(contents(xtermFile).toStdString(), "Go forward 10 meters. \n");
}

} // namespace
} // namespace sayloft
