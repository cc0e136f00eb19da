// The first-run setup on the desktop rig: every card drawn on the X server and saved as a
// screenshot; and the real application's first launch with an empty configuration: the
// setup window, the test step reached at once, a second launch handing over to the first
// copy, the test step with the microphone pulled and plugged back in, and a spoken test
// dictation into no text field that completes the setup.
#include "platform/SettingsFile.h"
#include "platform/x11/X11Connection.h"
#include "services/settings/AppSettings.h"
#include "services/words/HistoryStore.h"
#include "support/FakeClock.h"
#include "support/FakeFirstRunSetupSystem.h"
#include "support/TempHome.h"
#include "ui/setup/FirstRunSetupTexts.h"
#include "ui/setup/FirstRunSetupView.h"
#include "ui/setup/FirstRunSetupWindow.h"
#include "ui/common/TextScale.h"

#include "TextTarget.h"
#include "desktop/AtspiFocus.h"
#include "desktop/DarkPalette.h"
#include "desktop/DesktopRig.h"
#include "desktop/ScreenWindows.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QWindow>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <cmath>
#include <cstdlib>

namespace sayloft {
namespace {

using desktoptest::artifactsDir;
using desktoptest::onX11;
using desktoptest::playIntoMicrophone;
using testing::pumpFor;
using testing::pumpUntil;
using Card = FirstRunSetupModel::Card;
using Step = FirstRunSetupModel::Step;

using desktoptest::goForward;

// The text scale the rig runs at, as the screenshots' names say it: "100", "125", "150".
QString scaleName() { return QString::number(std::lround(TextScale::factor() * 100)); }

// Every card in the real setup window, light and dark, at 1×, 1.25× and 1.5× text (the
// desktop's font made larger, as its text scaling does): the card fits its window with no
// scroll bar and every button whole inside it; each screenshot is saved.
TEST(FirstRunSetupCardsTest, EveryCardFitsItsWindowAtEachTextScaleAndIsSaved)
{
    if (!onX11())
        GTEST_SKIP() << "runs inside scripts/desktop-rig.sh";
    // TempHome is declared first, so it is built before the settings file placed under it and
    // destroyed after everything that uses that path.
    testing::TempHome home;
    testing::FakeClock clock; // animations hold still: every picture at rest
    SettingsFile defaults(home.configHome() + "/sayloft/defaults.json");
    AppSettings settings(defaults, [](bool) {});

    // One picture to take. `arrange` runs once per look on a fresh fake system and model, after
    // the window is shown, and must bring the model to `expected`. `name` ends up in the file
    // name, so two shots must not share one.
    struct Shot {
        QString name;
        Card expected;
        QString title;
        std::function<void(testing::FakeFirstRunSetupSystem&, FirstRunSetupModel&)> arrange;
        // Shots that leave this out run with right Ctrl; the loop over the talk keys further down
        // passes its own key.
        HotkeyChoice key = HotkeyChoice::rightControl;
    };
    // Sets all three permissions before the single refreshPermissions() call, so the model sees
    // them change together and not one at a time. The flags read microphone, listening, posting:
    // `true, true, false` is a setup that lacks just the permission to paste.
    const auto grant = [](testing::FakeFirstRunSetupSystem& s, FirstRunSetupModel& m, bool mic, bool listen, bool post) {
        s.mic = mic;
        s.listen = listen;
        s.post = post;
        m.refreshPermissions();
    };
    // A test dictation pasted while the focus was `focus`.
    const auto pastedTest = [&](FocusedEditability focus) {
        // `focus` is captured by value because pastedTest has returned by the time the shot is
        // arranged; `grant` lives as long as the test, so a reference to it is enough.
        return [&, focus](testing::FakeFirstRunSetupSystem& s, FirstRunSetupModel& m) {
            grant(s, m, true, true, true);
            s.focus = focus;
            m.setStep(Step::test);
            // The baseline goes in before the fake dictation and advanceIfGranted() comes after
            // it: the model has to find something newer than the baseline to leave the waiting
            // card for the result.
            m.captureTestBaseline();
            s.dictate("go forward ten meters");
            m.advanceIfGranted();
        };
    };
    // The order of this list does not matter, since each shot gets its own window and model. The
    // numbers in the names put the saved pictures in the order of the setup's steps; variants of
    // one card may share a number as long as the rest of the name differs.
    std::vector<Shot> shots = {
        { "01-welcome", Card::welcome, "Let's get you talking", [](auto&, auto&) {} },
        { "02-microphone-request", Card::microphoneRequest, "Let me hear you", [](auto& s, auto& m) {
            // The fake is changed first and the model driven second, here and in the shots below:
            // a model call acts on the system as it stands at that moment.
            s.paneExists = false;
            m.setStep(Step::microphone);
            m.turnOnMicrophone();
        } },
        { "03-microphone-on", Card::microphoneOn, "Microphone is on", [&](auto& s, auto& m) { grant(s, m, true, false, false); m.setStep(Step::microphone); } },
        { "05-talk-key-switch", Card::talkKeySwitch, "Find this switch and turn it on", [&](auto& s, auto& m) {
            grant(s, m, true, false, false);
            s.paneExists = false;
            m.setStep(Step::hotkey);
            m.openTalkKeyListeningSettings();
        } },
        { "06-talk-key-ready", Card::talkKeyReady, "Talk key is ready", [&](auto& s, auto& m) { grant(s, m, true, true, false); m.setStep(Step::hotkey); } },
        { "07-auto-paste-request", Card::autoPasteRequest, "Last one: let me type for you", [&](auto& s, auto& m) { grant(s, m, true, true, false); m.setStep(Step::autopaste); } },
        { "08-auto-paste-switch", Card::autoPasteSwitch, "Find this switch and turn it on", [&](auto& s, auto& m) {
            grant(s, m, true, true, false);
            s.paneExists = false;
            m.setStep(Step::autopaste);
            m.openAccessibilitySettings();
        } },
        { "09-auto-paste-ready", Card::autoPasteReady, "All set to type for you", [&](auto& s, auto& m) { grant(s, m, true, true, true); m.setStep(Step::autopaste); } },
        { "11-test-result-typed", Card::testResult, QString::fromUtf8("It works! \U0001F389"), [&](auto& s, auto& m) {
            grant(s, m, true, true, true);
            m.setStep(Step::test);
            m.captureTestBaseline();
            s.dictate("go forward ten meters");
            m.advanceIfGranted();
        } },
        { "10-test-no-microphone", Card::testNoMicrophone, "No microphone found", [&](auto& s, auto& m) {
            // The permission and the device are separate conditions: here grant() still allows the
            // microphone, yet none is present, and that alone must replace the waiting card with
            // the no-microphone one.
            s.microphonePresent = false;
            grant(s, m, true, true, true);
            m.setStep(Step::test);
        } },
        { "11-test-result-not-in-a-field", Card::testResult, QString::fromUtf8("It works! \U0001F389"),
            pastedTest(FocusedEditability::notEditable) },
        { "11-test-result-sent-to-window", Card::testResult, QString::fromUtf8("It works! \U0001F389"),
            pastedTest(FocusedEditability::unknown) },
        { "12-test-result-copied", Card::testResult, QString::fromUtf8("It works! \U0001F389"), [&](auto& s, auto& m) {
            // Without the posting permission the dictation ends on the clipboard, so the fake's
            // outcome is passed explicitly to match; the typed shots above rely on the default
            // outcome.
            grant(s, m, true, true, false);
            s.paneExists = false;
            m.setStep(Step::test);
            m.captureTestBaseline();
            s.dictate("go forward ten meters", TextInserter::Outcome::copiedToClipboard);
            m.advanceIfGranted();
            m.turnOnAutoPaste(); // no settings page: the note says what to do
        } },
        { "14-relaunch", Card::relaunch, QString::fromUtf8("Got it \u2014 switching it on"), [&](auto& s, auto& m) {
            grant(s, m, true, true, false);
            m.setStep(Step::autopaste);
            // The relaunch is made to fail and the clock is left alone, which holds the model on
            // the relaunch card. The next shot does the same and then advances the clock by
            // relaunchDelay, which takes it on to the manual help.
            s.relaunchStarts = false;
            m.relaunchToApply();
        } },
        { "15-manual-help", Card::manualHelp, "Almost there", [&](auto& s, auto& m) {
            grant(s, m, true, true, false);
            m.setStep(Step::autopaste);
            s.relaunchStarts = false;
            m.relaunchToApply();
            // The fake clock moves only when told to, so the whole delay passes at once, with no
            // real waiting. It is shared by all shots and keeps the advanced time for the
            // following ones.
            clock.advance(FirstRunSetupModel::relaunchDelay);
        } },
        { "16-manual-help-no-settings-page", Card::manualHelp, "Almost there", [&](auto& s, auto& m) {
            grant(s, m, true, false, false);
            m.setStep(Step::hotkey);
            s.relaunchStarts = false;
            s.paneExists = false;
            m.relaunchToApply();
            clock.advance(FirstRunSetupModel::relaunchDelay);
            m.openSettingsFromHelp(); // "Open the settings window": the note says what to do
        } },
    };
    // The pages with the keyboard picture and the key's name, once for each talk key.
    for (HotkeyChoice key : allHotkeyChoices) {
        // The key's raw value keeps the three names apart from those of the other keys; without it
        // each key's pictures would overwrite the ones before.
        const QString raw = QString::fromLatin1(rawValue(key));
        shots.push_back({ "04-talk-key-request-" + raw, Card::talkKeyRequest, "Now, your talk key",
            [&](auto& s, auto& m) { grant(s, m, true, false, false); m.setStep(Step::hotkey); }, key });
        shots.push_back({ "10-test-waiting-" + raw, Card::testWaiting, "Let's make sure it works",
            [&](auto& s, auto& m) { grant(s, m, true, true, true); m.setStep(Step::test); }, key });
        shots.push_back({ "13-ready-" + raw, Card::ready, "You're all set!",
            [&](auto& s, auto& m) { grant(s, m, true, true, true); m.setStep(Step::ready); }, key });
    }

    const QString dir = artifactsDir("onboarding");
    // Palette and font belong to the whole application, so both are remembered here and put back
    // after the loop for whatever test runs next in this process.
    const QPalette lightPalette = QApplication::palette();
    const QFont standardFont = QApplication::font();
    const std::pair<double, bool> looks[] = { { 1.0, false }, { 1.0, true }, { 1.25, false }, { 1.25, true }, { 1.5, false }, { 1.5, true } };
    for (const auto& [scale, dark] : looks) {
        QFont font = standardFont;
        // Scaled from the remembered font and not from the current one, so the factors do not pile
        // up: 9 points become 11.25 at 1.25 and 13.5 at 1.5, whichever look came before.
        font.setPointSizeF(standardFont.pointSizeF() * scale);
        QApplication::setFont(font);
        ASSERT_NEAR(TextScale::factor(), scale, 0.01) << "the rig's standard text is 9 points at 96 dpi";
        QApplication::setPalette(dark ? desktoptest::darkPalette() : lightPalette);
        for (const Shot& shot : shots) {
            SCOPED_TRACE(shot.name.toStdString() + (dark ? " dark" : " light") + " at " + scaleName().toStdString());
            // All shots share one settings file. Dropping the two relaunch entries keeps a
            // relaunch made by one shot from counting in the next, where it could lead to a
            // different card.
            defaults.remove("ZNQ.relaunchCount");
            defaults.remove("ZNQ.lastRelaunchEpoch");
            auto owned = std::make_unique<testing::FakeFirstRunSetupSystem>(defaults);
            // The window takes ownership of the fake. The reference is taken before the move and
            // stays good, since moving a unique_ptr leaves the object where it is; it must not be
            // used once the window is gone.
            testing::FakeFirstRunSetupSystem& system = *owned;
            // Set before the window is built, so the first drawing already uses this shot's talk
            // key.
            system.key = shot.key;
            FirstRunSetupWindow window(std::move(owned), settings, [] {});
            window.show();
            window.model().stopPolling(); // the arranged card stays put
            shot.arrange(system, window.model());
            window.view().refresh();
            // Nothing is measured until the X server has exposed the window; the short pump after
            // it lets pending layout and paint events run, so that sizes and picture are final.
            ASSERT_TRUE(pumpUntil([&] { return window.windowHandle() && window.windowHandle()->isExposed(); }, 5));
            pumpFor(0.2);

            EXPECT_EQ(window.model().card(), shot.expected);
            FirstRunSetupView& view = window.view();
            // The text must match exactly and the label must be visible: a label with the right
            // words on a hidden page does not count.
            bool titled = false;
            for (QLabel* label : view.findChildren<QLabel*>())
                titled = titled || (label->text() == shot.title && label->isVisible());
            EXPECT_TRUE(titled) << "no visible title " << shot.title.toStdString();

            // The whole card fits: no scroll bar, and every shown button lies inside the window.
            auto* scroll = window.findChild<QScrollArea*>();
            ASSERT_NE(scroll, nullptr);
            EXPECT_FALSE(scroll->verticalScrollBar()->isVisible()) << "the card scrolls";
            // Compares the heights directly as well, so content taller than the viewport is caught
            // even when no scroll bar shows up for it.
            EXPECT_LE(view.minimumSizeHint().height(), scroll->viewport()->height());
            for (QPushButton* button : view.findChildren<QPushButton*>()) {
                // Buttons hidden within the window are passed over, since their geometry says
                // nothing about the card on screen.
                if (!button->isVisibleTo(&window))
                    continue;
                // Positions are mapped from the button to the window, whatever the nesting and
                // scroll offset between them. QRect's bottom is the last row inside: a button 40
                // high at y 600 ends at 639 and just fits a window 640 high, whose own bottom is
                // also 639.
                const QRect inWindow(button->mapTo(&window, QPoint(0, 0)), button->size());
                EXPECT_TRUE(window.rect().contains(inWindow))
                    << "button \"" << button->text().toStdString() << "\" at y " << inWindow.y() << ".." << inWindow.bottom()
                    << " outside the window's " << window.height();
            }

            // For the first shot in the second look this gives onboarding-100-dark-01-welcome.png;
            // scale, look and shot name together keep the files of all passes apart.
            const QString file = QStringLiteral("%1/onboarding-%2-%3-%4.png")
                                     .arg(dir, scaleName(), dark ? "dark" : "light", shot.name);
            ASSERT_TRUE(window.grab().save(file)) << file.toStdString();
            window.hide();
        }
    }
    QApplication::setPalette(lightPalette);
    QApplication::setFont(standardFont);
}

// Finds a top-level client window by its title (_NET_WM_NAME or WM_NAME).
Window findWindow(X11Connection& x, const QString& title)
{
    Display* display = x.display();
    const Atom netName = XInternAtom(display, "_NET_WM_NAME", False);
    const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    // A depth-first search that gives 0 when nothing matches. It is a std::function because the
    // lambda has to call itself, and it goes below the root's direct children because window
    // managers commonly put a client window inside a frame of their own.
    std::function<Window(Window, int)> search = [&](Window window, int depth) -> Window {
        Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        // Asks for at most 256 units of 32 bits, so 1024 bytes of title. With the type given as
        // UTF8_STRING, a property of another type yields no items, and the comparison sees an
        // empty name.
        if (XGetWindowProperty(display, window, netName, 0, 256, False, utf8, &type, &format, &count, &after, &data) == Success && data) {
            const QString name = QString::fromUtf8(reinterpret_cast<char*>(data), int(count));
            // Xlib allocated the buffer and the name is already copied out of it, so it is
            // released before either way out.
            XFree(data);
            if (name == title)
                return window;
        }
        // The title is compared before this check, so windows down to four levels below the root
        // are still looked at; only their children are not.
        if (depth > 3)
            return 0;
        Window root = 0, parent = 0, *children = nullptr;
        unsigned int n = 0;
        if (!XQueryTree(display, window, &root, &parent, &children, &n))
            return 0;
        Window found = 0;
        // Stops at the first match. XQueryTree lists children from the bottom of the stack to the
        // top, so among siblings with the same title the lowest one wins.
        for (unsigned int i = 0; i < n && !found; ++i)
            found = search(children[i], depth + 1);
        // The list is released whether or not a match was found; it stays null for a window
        // without children.
        if (children)
            XFree(children);
        return found;
    };
    return search(DefaultRootWindow(display), 0);
}

// True only if the window and all its ancestors are mapped, so an iconified window does not count.
// A window covered by others still does.
bool viewable(X11Connection& x, Window window)
{
    XWindowAttributes attributes {};
    return XGetWindowAttributes(x.display(), window, &attributes) && attributes.map_state == IsViewable;
}

// Runs the built application as a separate process in an empty temporary home. The tests watch it
// from outside through its standard error, its settings file, its windows on the X server and the
// texts it shows, and drive it with synthetic keys.
class FirstLaunchTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A skip here also skips the test body, but TearDown still runs; it then finds both
        // processes not running and does nothing.
        if (!std::getenv("SAYLOFT_RIG_FEED") || !onX11())
            GTEST_SKIP() << "runs inside scripts/desktop-rig.sh";
        ASSERT_TRUE(QFile::exists(goForward));
        x = X11Connection::open();
        ASSERT_TRUE(x);
    }

    void TearDown() override
    {
        // Each process is asked to end first and killed only after up to 5 seconds. The wait pumps
        // events, so log output written on the way out is still collected. Calling kill() on a
        // process that has already ended has no effect.
        for (QProcess* process : { &app, &second }) {
            if (process->state() == QProcess::Running) {
                process->terminate();
                pumpUntil([process] { return process->state() != QProcess::Running; }, 5);
                process->kill();
                process->waitForFinished(3000);
            }
        }
    }

    void start(QProcess& process, QString& log)
    {
        process.setProgram(QCoreApplication::applicationDirPath() + "/../sayloft");
        process.setProcessChannelMode(QProcess::SeparateChannels);
        // The lambda keeps references to the process and the log, so both must outlive the
        // connection; the tests pass members of the fixture. The log grows as Qt handles the
        // process's output, which is why expected lines are awaited with pumpUntil and not looked
        // up once.
        QObject::connect(&process, &QProcess::readyReadStandardError, [&] { log += QString::fromUtf8(process.readAllStandardError()); });
        process.start();
    }

    // Presses or releases one key through XTest. The keycode comes from this connection's view of
    // the keyboard layout, and XSync makes sure the server has handled the event before the test
    // goes on. Every press needs a matching release, or the key stays down on the server.
    void key(KeySym sym, bool down)
    {
        XTestFakeKeyEvent(x->display(), XKeysymToKeycode(x->display(), sym), down ? True : False, CurrentTime);
        XSync(x->display(), False);
    }

    void screenshot(Window window, const QString& name)
    {
        const QPixmap grabbed = QGuiApplication::primaryScreen()->grabWindow(window);
        EXPECT_TRUE(grabbed.save(QStringLiteral("%1/first-launch-%2.png").arg(artifactsDir("onboarding"), name)));
    }

    // Opens the settings file anew on each call, because the application in the other process may
    // have written to it since the last look.
    std::optional<bool> storedBool(const QString& key)
    {
        return SettingsFile(home.configHome() + "/sayloft/defaults.json").boolValue(key);
    }

    // Declared before the processes, so the temporary home exists before they start and is removed
    // after they are gone.
    testing::TempHome home;
    std::unique_ptr<X11Connection> x;
    QProcess app, second;
    QString appLog, secondLog;
};

TEST_F(FirstLaunchTest, SetupReachesTheTestStepHandsOverASecondLaunchAndATestDictationCompletesIt)
{
    start(app, appLog);
    ASSERT_TRUE(app.waitForStarted(10000));
    Window window = 0;
    // The window id is stored inside the condition and used for the rest of the test. viewable()
    // is reached only once a window was found, because && stops at a zero id.
    ASSERT_TRUE(pumpUntil([&] { return (window = findWindow(*x, "Set up Sayloft")) != 0 && viewable(*x, window); }, 20)) << appLog.toStdString();

    // X11 with XInput2, XTest and a microphone: straight to the test step.
    ASSERT_TRUE(pumpUntil([&] { return appLog.contains("setup step=test"); }, 10)) << appLog.toStdString();
    // The log holds everything since the start, so this shows that the microphone step was not
    // passed through on the way either.
    EXPECT_FALSE(appLog.contains("setup step=microphone"));
    // Both permissions are there: the talk key already listens and setup counts as complete.
    ASSERT_TRUE(pumpUntil([&] { return appLog.contains("tapCreated=true"); }, 20)) << appLog.toStdString();
    EXPECT_TRUE(appLog.contains("startListening hotkey=rightControl")) << appLog.toStdString();
    // Two separate flags: the first is set as soon as the talk key can work, the second only when
    // the user ends the setup at the bottom of this test. Comparing with NE accepts both a stored
    // false and a missing entry.
    EXPECT_EQ(storedBool("onboardingComplete"), true);
    EXPECT_NE(storedBool("onboardingFinished"), true);
    pumpFor(0.5);
    screenshot(window, "test-step");

    // A second launch asks this copy to come forward and exits.
    XIconifyWindow(x->display(), window, DefaultScreen(x->display()));
    XSync(x->display(), False);
    // The window has to be seen leaving the screen before the second launch; otherwise the later
    // check that it is viewable would pass without anything having brought it back.
    ASSERT_TRUE(pumpUntil([&] { return !viewable(*x, window); }, 5));
    start(second, secondLog);
    ASSERT_TRUE(second.waitForStarted(10000));
    ASSERT_TRUE(pumpUntil([&] { return second.state() != QProcess::Running; }, 15)) << secondLog.toStdString();
    // The exit code means something only after a normal exit, so a crash is ruled out first.
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_TRUE(pumpUntil([&] { return viewable(*x, window); }, 5)) << "the first copy's window came back";
    EXPECT_EQ(findWindow(*x, "Set up Sayloft"), window) << "the same window, not a second one";
    QFile lock(home.dataHome() + "/Sayloft/instance.lock");
    ASSERT_TRUE(lock.open(QIODevice::ReadOnly));
    // The lock must still name the first process: with process id 4711 the file holds "4711" and a
    // line feed. A second copy that had taken over would have left its own id.
    EXPECT_EQ(lock.readAll(), QByteArray::number(app.processId()) + "\n");

    // No microphone at all: the test step says so, and carries on by itself once one is plugged in.
    {
        desktoptest::RigMicrophonePlug plug;
        ASSERT_TRUE(plug.pull());
        ASSERT_TRUE(pumpUntil([&] { return appLog.contains("setup microphone found=false"); }, 5)) << appLog.toStdString();
        EXPECT_TRUE(pumpUntil([] { return desktoptest::showsText("sayloft", FirstRunSetupTexts::noMicTitle); }, 5));
        // The usual title has to be gone, not merely joined by the new one.
        EXPECT_FALSE(desktoptest::showsText("sayloft", FirstRunSetupTexts::testTitle));
        pumpFor(0.5);
        screenshot(window, "test-step-no-microphone");
        ASSERT_TRUE(plug.plugIn());
        ASSERT_TRUE(pumpUntil([&] { return appLog.contains("setup microphone found=true"); }, 5)) << appLog.toStdString();
        EXPECT_TRUE(pumpUntil([] { return desktoptest::showsText("sayloft", FirstRunSetupTexts::testTitle); }, 5));
    }

    // A real dictation with the talk key (right Ctrl, the first-launch default) completes the
    // test step. The setup window has the focus, and no text field in it: the result must not
    // claim the words were typed at the cursor.
    XSetInputFocus(x->display(), window, RevertToParent, CurrentTime);
    XSync(x->display(), False);
    // The application runs in another process and needs a moment to take in the focus change;
    // XSync covers only the server's side.
    pumpFor(0.3);
    key(XK_Control_R, true);
    // The result is kept and asserted only after the key is released. A failed ASSERT returns at
    // once and would leave right Ctrl held down on the X server for everything that follows.
    const bool fed = playIntoMicrophone(goForward);
    key(XK_Control_R, false);
    ASSERT_TRUE(fed);
    ASSERT_TRUE(pumpUntil([&] { return appLog.contains("setup test dictation heard"); }, 30)) << appLog.toStdString();
    EXPECT_TRUE(appLog.contains("setup test dictation heard inTextField=false")) << appLog.toStdString();
    EXPECT_TRUE(pumpUntil([] { return desktoptest::showsText("sayloft", FirstRunSetupTexts::noTextField); }, 5));
    EXPECT_TRUE(desktoptest::showsText("sayloft", FirstRunSetupTexts::findItInRecent));
    EXPECT_FALSE(desktoptest::showsText("sayloft", FirstRunSetupTexts::typedIt));
    pumpFor(0.5);
    screenshot(window, "test-result");
    // The setup is the one window with a taskbar entry of its own.
    const QString states = desktoptest::windowStates("0x" + QString::number(window, 16));
    EXPECT_FALSE(states.contains("_NET_WM_STATE_SKIP_TASKBAR")) << states.toStdString();

    // "Try once more" (after the focused "Start using Sayloft"), then a dictation into xterm, which
    // tells the accessibility bus nothing: the words land there and the result claims neither way.
    XSetInputFocus(x->display(), window, RevertToParent, CurrentTime);
    // The focus starts on "Start using Sayloft", so one Tab moves it to "Try once more" and Space
    // presses that. Without the Tab, Space would finish the setup here.
    XSync(x->display(), False);
    pumpFor(0.3);
    key(XK_Tab, true);
    key(XK_Tab, false);
    key(XK_space, true);
    key(XK_space, false);
    ASSERT_TRUE(pumpUntil([] { return desktoptest::showsText("sayloft", FirstRunSetupTexts::testTitle); }, 5));
    QProcess xterm;
    // The terminal is given this file, and it is read back below to see what really arrived there.
    const QString typed = home.root() + "/xterm.txt";
    ASSERT_TRUE(desktoptest::startTerminal(xterm, "xterm", "XTerm", typed));
    key(XK_Control_R, true);
    const bool fedAgain = playIntoMicrophone(goForward);
    pumpFor(0.3);
    key(XK_Control_R, false);
    ASSERT_TRUE(fedAgain);
    // The line from the first dictation is still in the log, so a plain contains() would succeed
    // at once; counting to two waits for the new one.
    ASSERT_TRUE(pumpUntil([&] { return appLog.count("setup test dictation heard") >= 2; }, 30)) << appLog.toStdString();
    // The first dictation logged inTextField=false, so "unknown" can come only from this one.
    EXPECT_TRUE(appLog.contains("setup test dictation heard inTextField=unknown")) << appLog.toStdString();
    EXPECT_TRUE(pumpUntil([] { return desktoptest::showsText("sayloft", FirstRunSetupTexts::sentToWindow); }, 5));
    EXPECT_FALSE(desktoptest::showsText("sayloft", FirstRunSetupTexts::noTextField));
    EXPECT_FALSE(desktoptest::showsText("sayloft", FirstRunSetupTexts::typedIt));
    // Return ends the line: a terminal in its usual line mode hands typed text to the reading
    // program only then.
    key(XK_Return, true);
    key(XK_Return, false);
    EXPECT_TRUE(pumpUntil([&] {
        // The file is reopened on each round and may not exist yet; a failed open just means
        // another try until the 5 seconds are up. The expected text has the capital and the digits
        // of the finished dictation, not the words as spoken.
        QFile in(typed);
        return in.open(QIODevice::ReadOnly) && in.readAll().contains("Go forward 10 meters");
    }, 5)) << "the words are in xterm";
    pumpFor(0.5);
    screenshot(window, "test-result-sent-to-window");
    // The terminal is closed before the focus goes back to the setup window, so the Space below
    // cannot land in it.
    xterm.kill();
    xterm.waitForFinished(3000);

    // "Start using Sayloft" holds the focus: Space finishes the setup and closes the window.
    XSetInputFocus(x->display(), window, RevertToParent, CurrentTime);
    XSync(x->display(), False);
    pumpFor(0.3);
    key(XK_space, true);
    key(XK_space, false);
    ASSERT_TRUE(pumpUntil([&] { return appLog.contains("setup finished"); }, 10)) << appLog.toStdString();
    EXPECT_TRUE(pumpUntil([&] { return !viewable(*x, window); }, 5));
    // The flag that was not true at the start of this test is now stored.
    EXPECT_EQ(storedBool("onboardingFinished"), true);
    EXPECT_EQ(app.state(), QProcess::Running) << "closing the setup leaves the application running";
}

// Right Alt is AltGr on most layouts, held to type "@" or "{": a first launch listens on right
// Ctrl, and neither right Alt nor AltGr starts the microphone.
TEST_F(FirstLaunchTest, AFirstLaunchListensOnRightCtrlAndNeverOnRightAltOrAltGr)
{
    start(app, appLog);
    ASSERT_TRUE(app.waitForStarted(10000));
    ASSERT_TRUE(pumpUntil([&] { return appLog.contains("tapCreated=true"); }, 20)) << appLog.toStdString();
    EXPECT_TRUE(appLog.contains("startListening hotkey=rightControl")) << appLog.toStdString();
    // Complements the check above: that one finds right Ctrl in the log, this one makes sure no
    // listener was started for right Alt as well.
    EXPECT_FALSE(appLog.contains("startListening hotkey=rightOption"));

    // Works with a keycode, unlike key(), because the physical key must stay the same while the
    // layout gives it another meaning. The 0.4 seconds down and again after release give a wrong
    // start time to reach the log.
    const auto holdKeycode = [&](KeyCode code) {
        XTestFakeKeyEvent(x->display(), code, True, CurrentTime);
        XSync(x->display(), False);
        pumpFor(0.4);
        XTestFakeKeyEvent(x->display(), code, False, CurrentTime);
        XSync(x->display(), False);
        pumpFor(0.4);
    };
    // Looked up while the starting layout is active and reused under the German one, where this
    // key no longer yields Alt_R. Zero would mean that no key carries the symbol.
    const KeyCode rightAlt = XKeysymToKeycode(x->display(), XK_Alt_R);
    ASSERT_NE(rightAlt, 0);
    holdKeycode(rightAlt);
    EXPECT_FALSE(appLog.contains("hotkey DOWN")) << "right Alt started the microphone";

    // A German layout: the same key is now AltGr (ISO_Level3_Shift).
    const auto layout = [](const char* name) {
        // Succeeds only if setxkbmap ended within 10 seconds with exit code 0; if the program
        // cannot be started, waitForFinished gives false.
        QProcess setxkbmap;
        setxkbmap.start("setxkbmap", { "-layout", name });
        return setxkbmap.waitForFinished(10000) && setxkbmap.exitCode() == 0;
    };
    ASSERT_TRUE(layout("de"));
    // Xlib keeps a copy of the keymap for each connection, so the one opened before the change
    // could still answer with the old symbols.
    auto fresh = X11Connection::open(); // a connection that reads the new keymap
    ASSERT_TRUE(fresh);
    const KeySym altGr = XkbKeycodeToKeysym(fresh->display(), rightAlt, 0, 0);
    holdKeycode(rightAlt);
    // The layout belongs to the X server and would outlast this test, so it is set back before the
    // results are judged.
    const bool layoutRestored = layout("us");
    EXPECT_EQ(altGr, KeySym(XK_ISO_Level3_Shift)) << "the rig's German layout makes right Alt AltGr";
    // The log is never cleared, so this covers the whole run up to here, with both right Alt and
    // AltGr.
    EXPECT_FALSE(appLog.contains("hotkey DOWN")) << "AltGr started the microphone";
    EXPECT_TRUE(layoutRestored);

    // Right Ctrl does.
    key(XK_Control_R, true);
    // The counterpart to the two silent keys: it shows that the listener was alive and that a key
    // press does reach the log, without which their silence would prove nothing.
    EXPECT_TRUE(pumpUntil([&] { return appLog.contains("hotkey DOWN"); }, 5)) << appLog.toStdString();
    key(XK_Control_R, false);
    EXPECT_TRUE(pumpUntil([&] { return appLog.contains("hotkey UP"); }, 5));
    EXPECT_EQ(app.state(), QProcess::Running);
}

} // namespace
} // namespace sayloft
