// Text insertion on a real X server: the clipboard, XTest Ctrl+V into a Qt window of another
// process, and the user's clipboard (owned by that process) restored afterwards.
#include "pipeline/ClipboardRestorer.h"
#include "pipeline/TextInserter.h"
#include "platform/X11Connection.h"
#include "platform/X11Pasteboard.h"

#include "TextTarget.h"
#include "support/TempHome.h"

#include <QGuiApplication>
#include <gtest/gtest.h>

#include <cstdlib>

#include <X11/Xlib.h>

namespace sayloft {
namespace {

using TextInserter::Outcome;
using testing::pumpFor;
using testing::pumpUntil;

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
        return pumpUntil([] { return !ClipboardRestorer::shared().pending(); }, 5);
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

    EXPECT_EQ(TextInserter::insert(u"Hello from the talk key", true, 1), Outcome::pastedAtCursor);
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
    EXPECT_EQ(TextInserter::insert(u"one ", true, 1), Outcome::pastedAtCursor);
    EXPECT_TRUE(pumpUntil([&] { return target->text("line") == "one "; }, 10));
    EXPECT_EQ(TextInserter::insert(u"two", true, 2), Outcome::pastedAtCursor);
    EXPECT_TRUE(pumpUntil([&] { return target->text("line") == "one two"; }, 10));
    ASSERT_TRUE(restoreSettled());
    EXPECT_TRUE(clipboardSeenByTarget().endsWith(userClipboard()));
}

TEST_F(TextInsertionTest, AClipboardChangedBeforeTheRestoreIsLeftAlone)
{
    ASSERT_EQ(target->send("copy"), "ok");
    ASSERT_TRUE(target->focus("line"));
    EXPECT_EQ(TextInserter::insert(u"dictated", true, 1), Outcome::pastedAtCursor);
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
    EXPECT_EQ(TextInserter::insert(u"Copied, not typed", false, 1), Outcome::copiedToClipboard);
    pumpFor(0.8);
    EXPECT_EQ(target->text("line"), "");
    const QString after = clipboardSeenByTarget();
    EXPECT_TRUE(after.contains("text=Copied, not typed")) << after.toStdString();
    EXPECT_TRUE(after.endsWith("png=-")) << after.toStdString();
}

TEST_F(TextInsertionTest, ChangeCountFollowsOtherApplicationsAndOurWrites)
{
    auto& pasteboard = *X11Pasteboard::shared();
    const int64_t start = pasteboard.changeCount();
    ASSERT_TRUE(pasteboard.watchesOwnerChanges());
    ASSERT_EQ(target->send("copytext first"), "ok");
    EXPECT_TRUE(pumpUntil([&] { return pasteboard.changeCount() == start + 1; }, 3));
    pasteboard.writeString("ours");
    EXPECT_EQ(pasteboard.changeCount(), start + 2);
    pumpFor(0.2); // the owner notification of our own write is not a second change
    EXPECT_EQ(pasteboard.changeCount(), start + 2);
    ASSERT_EQ(target->send("copytext second"), "ok");
    EXPECT_TRUE(pumpUntil([&] { return pasteboard.changeCount() == start + 3; }, 3));
}

TEST_F(TextInsertionTest, SnapshotOfOurOwnClipboardDoesNotWaitOnTheMainThread)
{
    auto& pasteboard = *X11Pasteboard::shared();
    pasteboard.writeItems({ { { "text/plain", QByteArray("mine") }, { "image/png", QByteArray("png bytes") } } });
    const ClipboardSnapshot snapshot = ClipboardRestorer::shared().captureSnapshot(0.3);
    ASSERT_EQ(snapshot.items.size(), 1u);
    EXPECT_EQ(snapshot.items[0].size(), 2u);
}

TEST_F(TextInsertionTest, HugeClipboardIsReadInPiecesWithinItsBudget)
{
    // Another application offers 3 MB of text: it arrives as an INCR transfer.
    const QString big(3 * 1024 * 1024, QChar('x'));
    ASSERT_EQ(target->send("copytext " + big, 20), "ok");
    // Time enough for a slow machine (a sanitizer build): this test is about the pieces and
    // the byte budget, not the reading's time limit.
    auto& pasteboard = *X11Pasteboard::shared();
    pasteboard.setReadLimits({ 20.0, X11ClipboardReader::Limits {}.bytes });
    const ClipboardSnapshot snapshot = ClipboardRestorer::shared().captureSnapshot(25);
    pasteboard.setReadLimits({});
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
    EXPECT_EQ(TextInserter::insert(u"still pasted", true, 1), Outcome::pastedAtCursor);
    ASSERT_TRUE(ClipboardRestorer::shared().pending());
    EXPECT_TRUE(ClipboardRestorer::shared().pending()->snapshot.isEmpty()) << "nothing could be preserved";
    EXPECT_TRUE(pumpUntil([&] { return target->text("line") == "still pasted"; }, 10));
    pumpFor(1.0);
    EXPECT_TRUE(clipboardSeenByTarget().contains("text=still pasted")) << "the transcript stays";
}

} // namespace
} // namespace sayloft
