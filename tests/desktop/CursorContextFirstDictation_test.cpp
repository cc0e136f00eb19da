// The cursor context of the first dictation after Sayloft starts, read by the real application on
// the desktop rig and shown by what it pastes: after "Hello there" the words go in with a space in
// front; with the context missed they are glued on. No application has announced a focus to the reader yet, so it must find the field
// itself within the dictation's race (0.4 s): the field the user was typing in before Sayloft
// started (on a busy machine too), and a fresh GTK 4 document, whose view sits deep in its window
// and whose focus GTK announces only at a later activation of the window.
#include "desktop/AppUnderTest.h"
#include "desktop/AtspiFocus.h"
#include "desktop/DesktopRig.h"
#include "desktop/ProcessGroup.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <gtest/gtest.h>

#include <X11/keysym.h>

#include <algorithm>
#include <optional>
#include <ostream>
#include <sched.h>
#include <string>

namespace sayloft {
namespace {

using desktoptest::ProcessGroup;
using testing::pumpUntil;

using desktoptest::goForward;
// "go forward ten meters", as the recogniser writes it, pasted after "Hello there" with its context read.
const QString helloThenDictation = QStringLiteral("Hello there Go forward 10 meters. ");

using desktoptest::writeFile;

// The title of the X window `window`, as the window manager shows it.
QString windowName(unsigned long window)
{
    QProcess name;
    name.start("xdotool", { "getwindowname", QString::number(window) });
    if (!name.waitForFinished(5000)) {
        name.kill();
        name.waitForFinished(1000);
        return {};
    }
    return QString::fromUtf8(name.readAllStandardOutput()).trimmed();
}

// stress-ng's processor workers, one for each core this process may run on (so a test pinned
// with taskset keeps its own cores busy), until this goes.
class BusyCores {
public:
    BusyCores()
    {
        cpu_set_t cores;
        CPU_ZERO(&cores);
        const int count = ::sched_getaffinity(0, sizeof cores, &cores) == 0 ? CPU_COUNT(&cores) : 1;
        load_.start("stress-ng", { "--cpu", QString::number(std::max(1, count)), "--quiet" });
        started_ = load_.waitForStarted(5000);
    }
    ~BusyCores()
    {
        load_.terminate();
        if (!load_.waitForFinished(10000)) {
            load_.kill();
            load_.waitForFinished(3000);
        }
    }
    BusyCores(const BusyCores&) = delete;
    BusyCores& operator=(const BusyCores&) = delete;

    bool started() const { return started_; }

private:
    QProcess load_;
    bool started_ = false;
};

class FirstDictationContextTest : public desktoptest::AppUnderTest {
protected:
    FirstDictationContextTest() : AppUnderTest({ .afterClick = 0, .afterTap = 0.05 }) {}

    void SetUp() override
    {
        AppUnderTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(QFile::exists(goForward));
        seedPastingSetup();
    }

    QString logFile(const QString& name) const
    {
        return desktoptest::artifactsDir("cursor-context-first-dictation") + "/" + name + ".log";
    }

    // What `application`'s focused field holds once the pasted words have reached it. Read
    // over AT-SPI only after the dictation: the test's own walk of the window must not help the
    // reader under test find the field.
    QString landedText(const QString& application)
    {
        std::optional<QString> text;
        pumpUntil([&] { return (text = desktoptest::focusedTextOf(application)) && text->contains("forward"); }, 10);
        return text.value_or(QStringLiteral("(no focused text)"));
    }

    // Holds the talk key while the recording plays; true once the application pasted the words.
    ::testing::AssertionResult dictate()
    {
        x.key(XK_Control_R, true);
        const bool played = desktoptest::playIntoMicrophone(goForward);
        x.key(XK_Control_R, false);
        if (!played)
            return ::testing::AssertionFailure() << "the recording did not play";
        // Under load the decoder may take a while; the race for the context does not.
        if (!pumpUntil([&] { return log.contains("insert outcome=pastedAtCursor"); }, 90))
            return ::testing::AssertionFailure() << "nothing was pasted:\n" << log.toStdString();
        return ::testing::AssertionSuccess();
    }
};

struct Machine {
    const char* name;
    bool busy;
};

void PrintTo(const Machine& machine, std::ostream* out) { *out << machine.name; }

class FieldFocusedBeforeLaunchTest : public FirstDictationContextTest, public ::testing::WithParamInterface<Machine> {};

// Mousepad's field holds "Hello there" with the caret at its end and has the focus; then Sayloft
// starts, and the user dictates as soon as it listens.
TEST_P(FieldFocusedBeforeLaunchTest, TheFirstDictationReadsTheFieldsContext)
{
    if (GetParam().busy && QStandardPaths::findExecutable("stress-ng").isEmpty())
        GTEST_SKIP() << "needs stress-ng (scripts/install-deps.sh)";
    const QString file = home.root() + "/notes.txt";
    ASSERT_TRUE(writeFile(file, "Hello there"));
    // Settings kept in memory: nothing of an earlier run (a session to restore) is found.
    ProcessGroup mousepad("mousepad", { "--disable-server", "--line=-1", "--column=-1", file }, logFile("mousepad"),
        { "GSETTINGS_BACKEND=memory" });
    ASSERT_TRUE(mousepad.started());
    const auto window = mousepad.shownWindow(30);
    ASSERT_TRUE(window) << "mousepad shows a window";
    ASSERT_TRUE(desktoptest::activateWindow(*window));

    std::optional<BusyCores> load;
    if (GetParam().busy) {
        load.emplace();
        ASSERT_TRUE(load->started());
    }
    ASSERT_TRUE(launch());
    ASSERT_TRUE(desktoptest::hasInputFocus(*window)) << "mousepad keeps the focus while Sayloft starts";
    ASSERT_TRUE(dictate());
    load.reset();
    EXPECT_EQ(landedText("mousepad").toStdString(), helloThenDictation.toStdString()) << log.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Machines, FieldFocusedBeforeLaunchTest,
    ::testing::Values(Machine { "Quiet", false }, Machine { "EveryCoreBusy", true }),
    [](const ::testing::TestParamInfo<Machine>& info) { return std::string(info.param.name); });

// Sayloft runs; the user opens a new document in GNOME Text Editor, types, and dictates.
TEST_F(FirstDictationContextTest, AFreshGtk4DocumentIsReadOnTheFirstDictation)
{
    ASSERT_TRUE(launch());
    ProcessGroup editor("gnome-text-editor", { "--standalone", "--new-window" }, logFile("gnome-text-editor"),
        { "GSETTINGS_BACKEND=memory" });
    ASSERT_TRUE(editor.started());
    const auto window = editor.shownWindow(30);
    ASSERT_TRUE(window) << "the editor shows a window";
    ASSERT_TRUE(desktoptest::activateWindow(*window));
    x.type("Hello there");
    // A draft is titled by its first line: the title shows what the document holds.
    ASSERT_TRUE(pumpUntil([&] { return windowName(*window).startsWith("Hello there ("); }, 10)) << windowName(*window).toStdString();

    ASSERT_TRUE(dictate());
    EXPECT_EQ(landedText("gnome-text-editor").toStdString(), helloThenDictation.toStdString()) << log.toStdString();
}

} // namespace
} // namespace sayloft
