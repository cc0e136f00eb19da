// Text insertion on a real X server: the clipboard, XTest Ctrl+V into a Qt window of another
// process, and the user's clipboard (owned by that process, or by a widget of ours) restored
// afterwards.
#include "app/PipelineServices.h"
#include "platform/x11/X11Clipboard.h"
#include "platform/x11/X11Connection.h"

#include "support/TempHome.h"
#include "TextTarget.h"

#include <QGuiApplication>
#include <QLineEdit>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace sayloft {
namespace {

using TextInserter::Outcome;
using testing::pumpFor;
using testing::pumpUntil;

// Another program's selection owner, answering requests on a thread of its own until it is
// destroyed: `answer` writes the property for a request and returns false to refuse it;
// `answered` runs after each reply went out.
class SelectionOwnerThread {
public:
    using Answer = std::function<bool(const XSelectionRequestEvent&)>;
    using Answered = std::function<void(const XSelectionRequestEvent&)>;

    SelectionOwnerThread(Display* display, Answer answer, Answered answered = {})
        : thread_([this, display, answer = std::move(answer), answered = std::move(answered)] {
            while (!stop_) {
                while (XPending(display) > 0) {
                    XEvent event;
                    XNextEvent(display, &event);
                    if (event.type != SelectionRequest)
                        continue;
                    const XSelectionRequestEvent& request = event.xselectionrequest;
                    XSelectionEvent reply {};
                    reply.type = SelectionNotify;
                    reply.requestor = request.requestor;
                    reply.selection = request.selection;
                    reply.target = request.target;
                    reply.property = answer(request) ? request.property : None;
                    reply.time = request.time;
                    XSendEvent(display, request.requestor, False, 0, reinterpret_cast<XEvent*>(&reply));
                    if (answered)
                        answered(request);
                    XFlush(display);
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
        })
    {
    }
    ~SelectionOwnerThread() { stop(); }
    void stop()
    {
        stop_ = true;
        if (thread_.joinable())
            thread_.join();
    }

private:
    std::atomic<bool> stop_ { false };
    std::thread thread_;
};

class TextInsertionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (std::getenv("SAYLOFT_RIG_FIFO") == nullptr || QGuiApplication::platformName() != "xcb")
            GTEST_SKIP() << "runs inside scripts/desktop-rig.sh";
        target = std::make_unique<testing::TextTarget>();
        ASSERT_TRUE(target->started());
        pngMd5 = target->send("pngmd5").value_or("");
        ASSERT_FALSE(pngMd5.isEmpty());
    }

    // What another application sees on the clipboard.
    QString clipboardSeenByTarget() { return target->send("clipboard").value_or("no answer"); }

    QString userClipboard() const { return "text=user text png=" + pngMd5; }

    bool restoreSettled()
    {
        return pumpUntil([] { return !PipelineServices::clipboardRestorer().pending(); }, 5);
    }

    testing::TempHome home;
    std::unique_ptr<testing::TextTarget> target;
    QString pngMd5;
};

TEST_F(TextInsertionTest, PastedTextLandsInTheFieldAndTheUsersClipboardComesBack)
{
    ASSERT_EQ(target->send("copy"), "ok");
    ASSERT_TRUE(clipboardSeenByTarget().endsWith(userClipboard()));
    ASSERT_TRUE(target->focus("line"));

    EXPECT_EQ(TextInserter::insert(u"Hello from the talk key", true, 1, PipelineServices::inserterServices()), Outcome::pastedAtCursor);
    EXPECT_TRUE(pumpUntil([&] { return target->text("line") == "Hello from the talk key"; }, 10));
    ASSERT_TRUE(restoreSettled());

    const QString after = clipboardSeenByTarget();
    EXPECT_TRUE(after.endsWith(userClipboard())) << after.toStdString();
    EXPECT_TRUE(after.contains("image/png")) << after.toStdString();
}

TEST_F(TextInsertionTest, TwoQuickDictationsBothLandAndTheUsersClipboardComesBackOnce)
{
    ASSERT_EQ(target->send("copy"), "ok");
    ASSERT_TRUE(target->focus("line"));
    EXPECT_EQ(TextInserter::insert(u"one ", true, 1, PipelineServices::inserterServices()), Outcome::pastedAtCursor);
    EXPECT_TRUE(pumpUntil([&] { return target->text("line") == "one "; }, 10));
    EXPECT_EQ(TextInserter::insert(u"two", true, 2, PipelineServices::inserterServices()), Outcome::pastedAtCursor);
    EXPECT_TRUE(pumpUntil([&] { return target->text("line") == "one two"; }, 10));
    ASSERT_TRUE(restoreSettled());
    EXPECT_TRUE(clipboardSeenByTarget().endsWith(userClipboard()));
}

TEST_F(TextInsertionTest, AClipboardChangedBeforeTheRestoreIsLeftAlone)
{
    ASSERT_EQ(target->send("copy"), "ok");
    ASSERT_TRUE(target->focus("line"));
    EXPECT_EQ(TextInserter::insert(u"dictated", true, 1, PipelineServices::inserterServices()), Outcome::pastedAtCursor);
    EXPECT_TRUE(pumpUntil([&] { return target->text("line") == "dictated"; }, 10));
    // The user copies something new before the restore's 0.6 s are up.
    ASSERT_EQ(target->send("copytext newer copy"), "ok");
    ASSERT_TRUE(restoreSettled());
    pumpFor(0.2);
    const QString after = clipboardSeenByTarget();
    EXPECT_TRUE(after.contains("text=newer copy")) << after.toStdString();
}

TEST_F(TextInsertionTest, WithPasteNotAllowedTheTextIsLeftOnTheClipboard)
{
    ASSERT_EQ(target->send("copy"), "ok");
    ASSERT_TRUE(target->focus("line"));
    EXPECT_EQ(TextInserter::insert(u"Copied, not typed", false, 1, PipelineServices::inserterServices()), Outcome::copiedToClipboard);
    pumpFor(0.8);
    EXPECT_EQ(target->text("line"), "");
    const QString after = clipboardSeenByTarget();
    EXPECT_TRUE(after.contains("text=Copied, not typed")) << after.toStdString();
    EXPECT_TRUE(after.endsWith("png=-")) << after.toStdString();
}

TEST_F(TextInsertionTest, ChangeCountFollowsOtherApplicationsAndOurWrites)
{
    auto& clipboard = *X11Clipboard::shared();
    const int64_t start = clipboard.changeCount();
    ASSERT_TRUE(clipboard.watchesOwnerChanges());
    ASSERT_EQ(target->send("copytext first"), "ok");
    EXPECT_TRUE(pumpUntil([&] { return clipboard.changeCount() == start + 1; }, 3));
    clipboard.writeString("ours");
    EXPECT_EQ(clipboard.changeCount(), start + 2);
    pumpFor(0.2); // the owner notification of our own write is not a second change
    EXPECT_EQ(clipboard.changeCount(), start + 2);
    ASSERT_EQ(target->send("copytext second"), "ok");
    EXPECT_TRUE(pumpUntil([&] { return clipboard.changeCount() == start + 3; }, 3));
}

TEST_F(TextInsertionTest, SnapshotOfOurOwnClipboardDoesNotWaitOnTheMainThread)
{
    auto& clipboard = *X11Clipboard::shared();
    clipboard.writeItems({ { { "text/plain", QByteArray("mine") }, { "image/png", QByteArray("png bytes") } } });
    const ClipboardSnapshot snapshot = PipelineServices::clipboardRestorer().captureSnapshot(0.3);
    ASSERT_EQ(snapshot.items.size(), 1u);
    EXPECT_EQ(snapshot.items[0].size(), 2u);
}

TEST_F(TextInsertionTest, ACopyFromOneOfOurOwnWidgetsIsKnownToTheSnapshotWithoutAskingOverX)
{
    // Qt's own copy, as a text field or a selectable label of ours makes it; the snapshot runs
    // while the main thread, which would have to answer for our window, waits for it.
    auto& clipboard = *X11Clipboard::shared();
    clipboard.writeString("an earlier copy of ours");
    const int64_t before = clipboard.changeCount();
    QLineEdit field;
    field.setText("copied in one of our windows");
    field.selectAll();
    field.copy();
    EXPECT_GT(clipboard.changeCount(), before) << "a restore waiting must see the change";
    const ClipboardSnapshot snapshot = PipelineServices::clipboardRestorer().captureSnapshot(0.3);
    ASSERT_EQ(snapshot.items.size(), 1u);
    const auto plain = std::find_if(snapshot.items[0].begin(), snapshot.items[0].end(),
        [](const ClipboardPair& pair) { return pair.type == "text/plain"; });
    ASSERT_NE(plain, snapshot.items[0].end());
    EXPECT_EQ(plain->data, QByteArray("copied in one of our windows"));
}

TEST_F(TextInsertionTest, HugeClipboardIsReadInPiecesWithinItsBudget)
{
    // Another application offers 3 MB of text: it arrives as an INCR transfer.
    const QString big(3 * 1024 * 1024, QChar('x'));
    ASSERT_EQ(target->send("copytext " + big, 20), "ok");
    // Time enough for a slow machine (a sanitizer build): this test is about the pieces and
    // the byte budget, not the reading's time limit.
    auto& clipboard = *X11Clipboard::shared();
    clipboard.setReadLimits({ 20.0, X11ClipboardReader::Limits {}.bytes });
    const ClipboardSnapshot snapshot = PipelineServices::clipboardRestorer().captureSnapshot(25);
    clipboard.setReadLimits({});
    ASSERT_EQ(snapshot.items.size(), 1u);
    bool sawText = false;
    for (const auto& pair : snapshot.items[0]) {
        if (pair.type == "UTF8_STRING") {
            sawText = true;
            EXPECT_EQ(pair.data.size(), big.size());
        }
    }
    EXPECT_TRUE(sawText);
}

TEST_F(TextInsertionTest, AnOwnerThatNeverAnswersCostsOnlyTheUsersClipboard)
{
    // A client that takes the clipboard and then ignores every request for it.
    auto silent = X11Connection::open();
    ASSERT_TRUE(silent);
    Display* display = silent->display();
    const Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
    XSetSelectionOwner(display, silent->atom("CLIPBOARD"), window, CurrentTime);
    XSync(display, False);
    ASSERT_EQ(XGetSelectionOwner(display, silent->atom("CLIPBOARD")), window);

    ASSERT_TRUE(target->focus("line"));
    EXPECT_EQ(TextInserter::insert(u"still pasted", true, 1, PipelineServices::inserterServices()), Outcome::pastedAtCursor);
    ASSERT_TRUE(PipelineServices::clipboardRestorer().pending());
    EXPECT_TRUE(PipelineServices::clipboardRestorer().pending()->snapshot.isEmpty()) << "nothing could be preserved";
    EXPECT_TRUE(pumpUntil([&] { return target->text("line") == "still pasted"; }, 10));
    pumpFor(1.0);
    EXPECT_TRUE(clipboardSeenByTarget().contains("text=still pasted")) << "the transcript stays";
}

TEST_F(TextInsertionTest, AnOwnerThatAnswersWithGarbageCostsOnlyTheUsersClipboard)
{
    // A client whose target list names an atom that does not exist, which starts an INCR
    // transfer of a gigabyte and never sends a piece, and which refuses its image. It answers
    // on a thread of its own: the capture runs while the main thread waits.
    auto owner = X11Connection::open();
    ASSERT_TRUE(owner);
    Display* display = owner->display();
    const Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
    const Atom clipboard = owner->atom("CLIPBOARD");
    const Atom targets = owner->atom("TARGETS");
    const Atom utf8 = owner->atom("UTF8_STRING");
    const Atom png = owner->atom("image/png");
    const Atom incr = owner->atom("INCR");
    XSetSelectionOwner(display, clipboard, window, CurrentTime);
    XSync(display, False);
    ASSERT_EQ(XGetSelectionOwner(display, clipboard), window);

    SelectionOwnerThread responder(display, [&](const XSelectionRequestEvent& request) {
        if (request.target == targets) {
            const long list[] = { 0x1fffffff, static_cast<long>(utf8), static_cast<long>(png) };
            XChangeProperty(display, request.requestor, request.property, XA_ATOM, 32, PropModeReplace,
                reinterpret_cast<const unsigned char*>(list), 3);
            return true;
        }
        if (request.target == utf8) {
            const long size = 1L << 30;
            XChangeProperty(display, request.requestor, request.property, incr, 32, PropModeReplace,
                reinterpret_cast<const unsigned char*>(&size), 1);
            return true;
        }
        return false;
    });

    ASSERT_TRUE(target->focus("line"));
    EXPECT_EQ(TextInserter::insert(u"pasted anyway", true, 1, PipelineServices::inserterServices()), Outcome::pastedAtCursor);
    EXPECT_TRUE(pumpUntil([&] { return target->text("line") == "pasted anyway"; }, 10));
    EXPECT_TRUE(PipelineServices::clipboardRestorer().pending()->snapshot.isEmpty()) << "nothing could be preserved";

    // The garbage owner takes the clipboard back: a reading of it gives nothing and ends by
    // itself, so the next reading, of a sound owner, is not stuck behind it.
    XSetSelectionOwner(display, clipboard, window, CurrentTime);
    XFlush(display);
    EXPECT_TRUE(PipelineServices::clipboardRestorer().captureSnapshot(5).isEmpty()) << "nothing readable was offered";
    responder.stop();
    ASSERT_EQ(target->send("copy"), "ok");
    const ClipboardSnapshot sound = PipelineServices::clipboardRestorer().captureSnapshot(5);
    ASSERT_EQ(sound.items.size(), 1u);
    EXPECT_GE(sound.items[0].size(), 2u);
}

TEST_F(TextInsertionTest, ACopyMadeWhileTheClipboardIsReadIsTheOneThatComesBack)
{
    // Another program answers our reading with its old text and copies new text right after
    // the answer, before our write: the dictation still lands, and the new copy is what the user
    // has and what comes back. A program stamps a copy with its key press's time; one whose key
    // press came after the last event Sayloft's toolkit handled makes the server refuse the
    // toolkit's own claim of the clipboard.
    struct Case {
        const char* name;
        bool stampedLaterThanSayloftSaw;
        const char* dictated;
    };
    const Case cases[] = {
        { "a copy stamped with an earlier key press", false, "dictated" },
        { "a copy stamped later than Sayloft's last event", true, "dictated again" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto owner = X11Connection::open();
        ASSERT_TRUE(owner);
        Display* display = owner->display();
        const Window oldCopy = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
        const Window newCopy = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
        const Atom clipboard = owner->atom("CLIPBOARD");
        const Atom targets = owner->atom("TARGETS");
        const Atom utf8 = owner->atom("UTF8_STRING");
        // The server's time now stands for the key press of the old copy.
        XSelectInput(display, oldCopy, PropertyChangeMask);
        XChangeProperty(display, oldCopy, targets, XA_ATOM, 32, PropModeAppend, nullptr, 0);
        XEvent stamped;
        XWindowEvent(display, oldCopy, PropertyChangeMask, &stamped);
        const Time keyPress = stamped.xproperty.time;
        XSetSelectionOwner(display, clipboard, oldCopy, keyPress);
        XSync(display, False);
        ASSERT_EQ(XGetSelectionOwner(display, clipboard), oldCopy);
        pumpFor(0.3); // the old copy was made a while before the dictation
        const Time newCopyTime = c.stampedLaterThanSayloftSaw ? CurrentTime : keyPress;

        std::atomic<bool> copiedDuringTheReading { false };
        SelectionOwnerThread program(
            display,
            [&](const XSelectionRequestEvent& request) {
                if (request.target == targets) {
                    const long list[] = { static_cast<long>(targets), static_cast<long>(utf8) };
                    XChangeProperty(display, request.requestor, request.property, XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(list), 2);
                    return true;
                }
                if (request.target != utf8)
                    return false;
                const std::string text = request.owner == oldCopy ? "old copy" : "newer copy";
                XChangeProperty(display, request.requestor, request.property, utf8, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
                return true;
            },
            [&](const XSelectionRequestEvent& request) {
                if (request.target == utf8 && request.owner == oldCopy && !copiedDuringTheReading) {
                    XSetSelectionOwner(display, clipboard, newCopy, newCopyTime);
                    copiedDuringTheReading = true;
                }
            });

        ASSERT_TRUE(target->focus("line"));
        target->set("line", "");
        const std::u16string dictated = QString::fromLatin1(c.dictated).toStdU16String();
        EXPECT_EQ(TextInserter::insert(dictated, true, 1, PipelineServices::inserterServices()), Outcome::pastedAtCursor);
        EXPECT_TRUE(copiedDuringTheReading);
        EXPECT_TRUE(pumpUntil([&] { return target->text("line") == c.dictated; }, 10)) << target->text("line").value_or("no answer").toStdString();
        EXPECT_TRUE(restoreSettled());
        program.stop();
        const QString after = clipboardSeenByTarget();
        EXPECT_TRUE(after.contains("text=newer copy")) << after.toStdString();
    }
}

} // namespace
} // namespace sayloft
