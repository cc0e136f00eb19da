// The cursor context read through AT-SPI right after the user moved to another browser tab or
// another application: the field read is the one that has the focus now, and finding it does not
// walk the application's window.
#include "pipeline/CursorContext.h"
#include "platform/atspi/AtspiBusAddress.h"
#include "platform/atspi/AtspiReader.h"
#include "platform/x11/X11ActiveWindowWatch.h"

#include "AtspiFocus.h"
#include "DesktopRig.h"
#include "ProcessGroup.h"
#include "TextTarget.h"
#include "XInput.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <X11/keysym.h>

#include <cstdint>
#include <optional>
#include <string>

namespace sayloft {
namespace {

using desktoptest::ProcessGroup;
using testing::pumpFor;
using testing::pumpUntil;

// A reading on `reader`'s thread, waited for with the event loop running.
std::optional<CursorContext> readContext(AtspiReader& reader)
{
    std::optional<CursorContext> result;
    auto read = [&]() -> QCoro::Task<void> {
        result = co_await reader.run<CursorContext>([](FocusedTextSource& source) { return CursorContext::capture(source); });
    };
    read();
    pumpUntil([&] { return result.has_value(); }, 10);
    return result;
}

std::string shown(const std::optional<CursorContext::Character>& character)
{
    return character ? "\"" + QString::fromStdU16String(*character).toStdString() + "\"" : "nothing";
}

using desktoptest::writeFile;

class CursorContextAfterSwitchTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!desktoptest::onRig())
            GTEST_SKIP() << "runs inside scripts/desktop-rig.sh";
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(keys.ok());
    }

    QString logFile(const QString& name) const { return desktoptest::artifactsDir("cursor-context-after-switch") + "/" + name + ".log"; }

    // The first reading finds the field the way the reader finds one anywhere: it may take a few
    // tries while the application is still making its window known on the bus.
    std::optional<CursorContext> firstReading()
    {
        std::optional<CursorContext> context;
        pumpUntil([&] { return (context = readContext(reader)) && context->available; }, 30);
        return context;
    }

    // Ctrl with `sym`, as a person's shortcut.
    void shortcut(desktoptest::KeySymbol sym)
    {
        keys.key(XK_Control_L, true);
        keys.tap(sym);
        keys.key(XK_Control_L, false);
    }

    QTemporaryDir dir;
    desktoptest::XInput keys;
    AtspiReader reader { atspiBusAddress::find, X11ActiveWindowWatch::open() }; // the one under test
};

// Chromium keeps the textarea of a tab left behind focused while its window stays active: the
// field read after a switch must be the shown tab's, not the one dictated into before.
TEST_F(CursorContextAfterSwitchTest, ABrowserTabSwitchReadsTheShownTabsField)
{
    struct Tab {
        const char* name;
        QByteArray text;
        desktoptest::KeySymbol key;
        std::u16string precedingChar;
        bool leadingSpace;
    };
    const Tab tabs[] = {
        { "Tab A", "Hello there ", XK_1, u" ", false },
        { "Tab B", "Hello there", XK_2, u"e", true },
    };
    QStringList arguments { "--no-sandbox", "--no-first-run", "--no-default-browser-check", "--disable-background-networking",
        "--disable-component-update", "--disable-sync", "--disable-gpu", "--disable-quic", "--password-store=basic",
        "--force-renderer-accessibility", "--user-data-dir=" + dir.filePath("profile"), "--window-size=900,600" };
    for (const Tab& tab : tabs) {
        // The page focuses its field and puts the caret at the end, even in a tab not shown.
        const QString page = dir.filePath(QString(tab.name).replace(' ', '-') + ".html");
        ASSERT_TRUE(writeFile(page,
            "<!doctype html><title>" + QByteArray(tab.name) + "</title><textarea id=\"field\" rows=\"4\" cols=\"40\">" + tab.text
                + "</textarea><script>const field = document.getElementById(\"field\"); field.focus();"
                  " field.setSelectionRange(field.value.length, field.value.length);</script>"));
        arguments << "file://" + page;
    }
    ProcessGroup chromium("chromium", arguments, logFile("chromium"));
    ASSERT_TRUE(chromium.started());
    const auto window = chromium.shownWindow(60);
    ASSERT_TRUE(window) << "Chromium shows a window";
    ASSERT_TRUE(desktoptest::activateWindow(*window));

    // A, B, A, B: the first reading finds the field, each one after it follows a switch. A switch
    // has been taken in once the tab's page shows to AT-SPI and the other's does not.
    const auto pageShown = [](const Tab& tab) { return desktoptest::showsText("chromium", tab.name, "document web"); };
    for (int round = 0; round < 4; ++round) {
        const Tab& tab = tabs[round % 2];
        const Tab& other = tabs[(round + 1) % 2];
        SCOPED_TRACE(std::string("reading ") + std::to_string(round + 1) + " in " + tab.name);
        shortcut(tab.key);
        ASSERT_TRUE(pumpUntil([&] { return pageShown(tab) && !pageShown(other); }, round == 0 ? 60 : 15)) << "the tab's page is shown";
        // The browser's focus events get a moment to reach the reader.
        pumpFor(0.5);
        const auto context = round == 0 ? firstReading() : readContext(reader);
        ASSERT_TRUE(context);
        EXPECT_TRUE(context->available);
        EXPECT_EQ(shown(context->precedingChar), shown(tab.precedingChar)) << "the character before the caret";
        EXPECT_EQ(context->needsLeadingSpace(), tab.leadingSpace);
    }
}

// A reading after the user moved to another application finds the focused field from what the
// applications told of their focus, not by walking the window: a walk takes hundreds of calls
// (a fifth of a second in a text editor), and the reading's whole race is 0.4 s.
TEST_F(CursorContextAfterSwitchTest, AnApplicationSwitchFindsTheFieldWithoutWalkingTheWindow)
{
    // What a reading needs: a few calls to ask the focused element and its window whether they
    // still are, and those that read the text; far below a walk of an editor's window.
    constexpr uint64_t callsAtMost = 30;
    struct Editor {
        const char* program;
        QByteArray text;
        std::u16string precedingChar;
        bool leadingSpace;
        QStringList arguments;
        std::optional<ProcessGroup> process;
        std::optional<unsigned long> window;
    };
    Editor editors[] = {
        // Each opens its file with the caret at the end.
        { "mousepad", "Hello there", u"e", true, { "--disable-server", "--line=-1", "--column=-1" }, {}, {} },
        { "gedit", "Hello there. ", u" ", false, { "--standalone", "+1:14" }, {}, {} },
    };
    // One editor after the other, each shown and activated before the next starts: an editor
    // starting up presents its window once it is ready, which takes the focus from one activated
    // before that.
    for (Editor& editor : editors) {
        const QString file = dir.filePath(QString(editor.program) + ".txt");
        ASSERT_TRUE(writeFile(file, editor.text));
        // Settings kept in memory: nothing of an earlier run (a session to restore) is found.
        editor.process.emplace(editor.program, editor.arguments << file, logFile(editor.program),
            QStringList { "GSETTINGS_BACKEND=memory" });
        ASSERT_TRUE(editor.process->started()) << editor.program;
        editor.window = editor.process->shownWindow(30);
        ASSERT_TRUE(editor.window) << editor.program << " shows a window";
        ASSERT_TRUE(desktoptest::activateWindow(*editor.window))
            << editor.program << " has not the focus; it is on " << desktoptest::focusedWindowDescription();
    }

    // gedit, then mousepad and gedit in turn: the first reading finds the field, each one after it
    // follows a switch. A switch has been taken in once the editor's text view holds the focus over
    // AT-SPI and no element of the other editor does (GTK marks a view focused only while its
    // window is active).
    for (int round = 0; round < 5; ++round) {
        const Editor& editor = editors[(round + 1) % 2];
        const Editor& other = editors[round % 2];
        SCOPED_TRACE(std::string("reading ") + std::to_string(round + 1) + " in " + editor.program);
        if (round > 0) {
            ASSERT_TRUE(desktoptest::activateWindow(*editor.window));
        }
        ASSERT_TRUE(pumpUntil(
            [&] {
                const auto focused = desktoptest::focusedElementOf(editor.program);
                return focused && focused->role == "text" && !desktoptest::focusedElementOf(other.program);
            },
            15))
            << "the editor's text view has the focus over AT-SPI";
        // The editors' focus events get a moment to reach the reader.
        pumpFor(0.5);
        // The reading's own calls: a look of the thread's that it cut short is counted when it
        // gives way, which may fall within the reading.
        const uint64_t before = reader.readingCallsMade();
        const auto context = round == 0 ? firstReading() : readContext(reader);
        const uint64_t calls = reader.readingCallsMade() - before;
        ASSERT_TRUE(context);
        EXPECT_TRUE(context->available);
        EXPECT_EQ(shown(context->precedingChar), shown(editor.precedingChar)) << "the character before the caret";
        EXPECT_EQ(context->needsLeadingSpace(), editor.leadingSpace);
        if (round > 0) {
            EXPECT_LE(calls, callsAtMost) << "the reading after the switch made " << calls << " AT-SPI calls";
        }
    }
}

} // namespace
} // namespace sayloft
