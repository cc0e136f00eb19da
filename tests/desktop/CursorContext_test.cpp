// The cursor context read through AT-SPI from a Qt window of another process.
// GLib first: Qt's keyword macros must not see its headers.
#include <glib.h>

#include "app/PipelineServices.h"
#include "pipeline/CursorContext.h"
#include "platform/atspi/AtspiReader.h"

#include "DesktopRig.h"
#include "TextTarget.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <mutex>
#include <set>
#include <thread>

namespace sayloft {
namespace {

using testing::pumpUntil;

// Reads the context on the AT-SPI thread and waits for it with the event loop running.
std::optional<CursorContext> readContext()
{
    std::optional<CursorContext> result;
    auto read = [&]() -> QCoro::Task<void> {
        result = co_await PipelineServices::accessibilityReader().run<CursorContext>(
            [](FocusedTextSource& source) { return CursorContext::capture(source); });
    };
    read();
    pumpUntil([&] { return result.has_value(); }, 10);
    return result;
}

class CursorContextDesktopTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (std::getenv("SAYLOFT_RIG_FIFO") == nullptr || QGuiApplication::platformName() != "xcb")
            GTEST_SKIP() << "runs inside scripts/desktop-rig.sh";
        ASSERT_TRUE(target.started());
    }
    testing::TextTarget target;
};

TEST_F(CursorContextDesktopTest, FlagsFollowTheTextBeforeTheCaret)
{
    struct Case {
        const char* name;
        const char* field;
        QString text;
        bool atStart;
        bool sentenceStart;
        bool leadingSpace;
        std::optional<std::u16string> predecessor;
    };
    const Case cases[] = {
        { "empty field", "line", "", true, true, false, std::nullopt },
        { "after Hello", "line", "Hello", false, false, true, u"o" },
        { "after Hello and a full stop", "line", "Hello. ", false, true, false, u"." },
        { "after a line feed", "text", "Hello\n", false, true, false, u"\n" },
        { "after a word on a second line", "text", "First line.\nand then", false, false, true, u"n" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(target.set(c.field, c.text));
        ASSERT_TRUE(target.focus(c.field));
        // Accessibility updates travel asynchronously: wait until the reading sees this case.
        std::optional<CursorContext> context;
        pumpUntil(
            [&] {
                context = readContext();
                return context && context->available && context->atStart == c.atStart
                    && context->sentencePredecessor == c.predecessor;
            },
            5);
        ASSERT_TRUE(context);
        EXPECT_TRUE(context->available);
        EXPECT_EQ(context->atStart, c.atStart);
        EXPECT_EQ(context->sentencePredecessor, c.predecessor);
        EXPECT_EQ(context->isSentenceStart(), c.sentenceStart);
        EXPECT_EQ(context->needsLeadingSpace(), c.leadingSpace);
        EXPECT_FALSE(context->followingChar) << "the caret is at the end";
    }
}

TEST_F(CursorContextDesktopTest, CaretInsideTheTextSeesTheFollowingCharacter)
{
    ASSERT_TRUE(target.set("line", "Hello world"));
    ASSERT_TRUE(target.focus("line"));
    ASSERT_EQ(target.send("caret line 5"), "ok");
    std::optional<CursorContext> context;
    pumpUntil(
        [&] {
            context = readContext();
            return context && context->followingChar == u" ";
        },
        5);
    ASSERT_TRUE(context);
    EXPECT_EQ(context->precedingChar, u"o");
    EXPECT_EQ(context->followingChar, u" ");
}

TEST_F(CursorContextDesktopTest, APasswordFieldGivesTheEmptyContext)
{
    ASSERT_TRUE(target.set("line", "Hello"));
    ASSERT_TRUE(target.focus("line"));
    std::optional<CursorContext> before;
    pumpUntil([&] { return (before = readContext()) && before->available; }, 5);
    ASSERT_TRUE(before && before->available) << "the window is readable at all";

    ASSERT_TRUE(target.set("password", "secret"));
    ASSERT_TRUE(target.focus("password"));
    std::optional<CursorContext> context;
    pumpUntil([&] { return (context = readContext()) && !context->available; }, 5);
    ASSERT_TRUE(context);
    EXPECT_EQ(*context, CursorContext::empty());
}

TEST_F(CursorContextDesktopTest, TheRacedTaskDeliversAContext)
{
    ASSERT_TRUE(target.set("line", "Hello"));
    ASSERT_TRUE(target.focus("line"));
    readContext(); // the first reading connects to the accessibility bus
    std::optional<CursorContext> result;
    auto run = [&]() -> QCoro::Task<void> { result = co_await PipelineServices::captureCursorContext(PipelineServices::accessibilityReader()); };
    run();
    ASSERT_TRUE(pumpUntil([&] { return result.has_value(); }, 5));
    EXPECT_TRUE(result->available);
    EXPECT_EQ(result->precedingChar, u"o");
}

// The reader remembers where it last found the focus; a window of another application taking
// the focus, and the field getting it back, are both seen at the next reading.
TEST_F(CursorContextDesktopTest, AFocusThatMovesToAnotherApplicationAndBackIsFollowed)
{
    ASSERT_TRUE(target.set("line", "Hello"));
    ASSERT_TRUE(target.focus("line"));
    std::optional<CursorContext> context;
    ASSERT_TRUE(pumpUntil([&] { return (context = readContext()) && context->precedingChar == u"o"; }, 10));

    QTemporaryDir dir;
    QProcess lxterminal;
    ASSERT_TRUE(desktoptest::startTerminal(lxterminal, "lxterminal", "Lxterminal", dir.filePath("cat.txt")));
    // The field's window learns of its lost focus a moment after X moved it.
    EXPECT_TRUE(pumpUntil([&] { return (context = readContext()) && !(context->available && context->precedingChar == u"o"); }, 5))
        << "the field before is not read once the terminal has the focus";

    ASSERT_TRUE(target.focus("line"));
    EXPECT_TRUE(pumpUntil([&] { return (context = readContext()) && context->precedingChar == u"o"; }, 10));
    lxterminal.kill();
    lxterminal.waitForFinished(3000);
}

// The crash this guards against: libatspi put the accessibility bus's connection and every
// application's own (a GTK application offers one) on GLib's default main context, and the main
// thread's event loop dispatched their watches while the reader's thread used them ("arguments
// to dbus_watch_handle() were incorrect"). Taking that context onto the reader's thread instead
// starved GTK's file dialogs under a GTK platform theme. Now readings beside a GTK application add
// nothing to the context, and only the main thread runs it.
TEST_F(CursorContextDesktopTest, BesideAGtkApplicationReadingsLeaveTheMainLoopsContextAlone)
{
    const QAbstractEventDispatcher* dispatcher = QCoreApplication::instance()->thread()->eventDispatcher();
    ASSERT_TRUE(dispatcher != nullptr && dispatcher->inherits("QEventDispatcherGlib"))
        << "the event loop runs on GLib, as the application's does";
    GMainContext* mainContext = g_main_context_default();

    struct Probe {
        std::mutex mutex;
        std::set<std::thread::id> threads;
        int dispatches = 0;
    } probe;
    GSource* source = g_timeout_source_new(5);
    g_source_set_callback(
        source,
        [](gpointer data) -> gboolean {
            auto* p = static_cast<Probe*>(data);
            std::lock_guard lock(p->mutex);
            p->threads.insert(std::this_thread::get_id());
            ++p->dispatches;
            return G_SOURCE_CONTINUE;
        },
        &probe, nullptr);
    // Removed however the test ends: the source points at `probe` on this stack frame.
    const auto removeSource = [](GSource* s) {
        g_source_destroy(s);
        g_source_unref(s);
    };
    std::unique_ptr<GSource, decltype(removeSource)> attached(source, removeSource);
    // Source ids count up per context: ids above the probe's were attached after it.
    const guint probeId = g_source_attach(source, mainContext);

    QTemporaryDir dir;
    QProcess lxterminal;
    ASSERT_TRUE(desktoptest::startTerminal(lxterminal, "lxterminal", "Lxterminal", dir.filePath("cat.txt")));
    ASSERT_TRUE(target.set("line", "Hello"));
    ASSERT_TRUE(target.focus("line"));
    std::optional<CursorContext> context;
    ASSERT_TRUE(pumpUntil([&] { return (context = readContext()) && context->precedingChar == u"o"; }, 10));
    for (int reading = 0; reading < 20; ++reading) {
        SCOPED_TRACE(reading);
        context = readContext();
        ASSERT_TRUE(context);
        EXPECT_EQ(context->precedingChar, u"o");
    }

    const std::unique_ptr<GSource, decltype(removeSource)> last(g_idle_source_new(), removeSource);
    const guint lastId = g_source_attach(last.get(), mainContext);
    for (guint id = probeId + 1; id < lastId; ++id)
        EXPECT_EQ(g_main_context_find_source_by_id(mainContext, id), nullptr)
            << "source " << id << " was put on the main loop's context during the readings";
    attached.reset();
    lxterminal.kill();
    lxterminal.waitForFinished(3000);
    std::lock_guard lock(probe.mutex);
    EXPECT_GT(probe.dispatches, 0) << "the main loop runs its context";
    EXPECT_EQ(probe.threads, std::set { std::this_thread::get_id() }) << "only the main thread runs it";
}

} // namespace
} // namespace sayloft
