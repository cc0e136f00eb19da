// The talk key on a real X server: keys injected with XTest reach the listener's XInput2
// raw-event connection on the root window.
#include "pipeline/HotkeyListener.h"
#include "platform/x11/X11Connection.h"
#include "platform/x11/X11KeySource.h"

#include "support/RecordedEvents.h"
#include "TextTarget.h"

#include <QGuiApplication>
#include <gtest/gtest.h>

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <cstdlib>
#include <iostream>
#include <sys/socket.h>

namespace sayloft {
namespace {

using Event = SupportDiagnostics::Event;
using testing::pumpFor;
using testing::pumpUntil;

// A keyboard of our own that types through XTest.
class Keyboard {
public:
    Keyboard() : connection_(X11Connection::open()) {}
    bool ready() const { return connection_ != nullptr; }
    Display* display() const { return connection_->display(); }

    // Yields 0 when no key in the current keymap carries the keysym, so tests compare against 0
    // before relying on a key.
    KeyCode code(KeySym sym) const { return XKeysymToKeycode(display(), sym); }
    void press(KeySym sym) { send(sym, true); }
    void release(KeySym sym) { send(sym, false); }
    void tap(KeySym sym)
    {
        press(sym);
        release(sym);
    }

private:
    void send(KeySym sym, bool down)
    {
        XTestFakeKeyEvent(display(), code(sym), down ? True : False, CurrentTime);
        // Waits until the server has processed the fake event. Without it the request could stay
        // in Xlib's output buffer while the test already waits for the edge.
        XSync(display(), False);
    }
    std::unique_ptr<X11Connection> connection_;
};

// Injected keys travel through the server to the listener's own connection, so edges arrive
// asynchronously. Tests pump the event loop until the counters move instead of checking them right
// after a key.
class TalkKeyTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (std::getenv("SAYLOFT_RIG_FIFO") == nullptr || QGuiApplication::platformName() != "xcb")
            GTEST_SKIP() << "runs inside scripts/desktop-rig.sh";
        ASSERT_TRUE(keyboard.ready());
        // The listener takes ownership two lines down; the raw pointer is kept to reach the
        // source's socket and is valid only as long as the listener lives.
        source = new X11KeySource();
        listener = std::make_unique<HotkeyListener>(std::unique_ptr<KeySource>(source), events.recorder());
        listener->onStart = [this] { ++starts; };
        listener->onStop = [this] { ++stops; };
    }

    // Restarts the one listener with another key; the callbacks set in SetUp stay attached. The
    // recorded events are cleared after the start, so they hold only what follows. The start and
    // stop counters are not reset here, which is left to the caller.
    bool listen(HotkeyChoice choice)
    {
        listener->stop();
        listener->hotkey = choice;
        const bool started = listener->start();
        events.clear();
        return started;
    }

    // Taps the chosen key and waits for its two edges: everything typed before it has been
    // read by then, so the counts are final.
    bool tapAndSettle(KeySym sym)
    {
        // Read before the tap, so the wait is for one more up edge whatever the total was: with 2
        // stops so far it ends at 3.
        const int before = stops;
        keyboard.tap(sym);
        return pumpUntil([&] { return stops > before; });
    }

    Keyboard keyboard;
    // Declared before the listener and so destroyed after it, since the listener was handed a
    // recorder from this object.
    testing::RecordedEvents events;
    X11KeySource* source = nullptr;
    std::unique_ptr<HotkeyListener> listener;
    int starts = 0;
    int stops = 0;
};

TEST_F(TalkKeyTest, EachRightHandKeyGivesExactlyOneDownAndOneUpEdge)
{
    const std::pair<HotkeyChoice, KeySym> cases[] = {
        { HotkeyChoice::rightControl, XK_Control_R },
        { HotkeyChoice::rightAlt, XK_Alt_R },
        { HotkeyChoice::rightSuper, XK_Super_R },
    };
    for (const auto& [choice, sym] : cases) {
        SCOPED_TRACE(std::string(rawValue(choice)));
        ASSERT_NE(keyboard.code(sym), 0) << "the rig's keymap has the key";
        ASSERT_TRUE(listen(choice));
        starts = stops = 0;
        keyboard.press(sym);
        // The down edge must arrive before the release is sent, or keyDown() could not be checked
        // while the key is held.
        ASSERT_TRUE(pumpUntil([&] { return starts == 1; }));
        EXPECT_TRUE(listener->keyDown());
        keyboard.release(sym);
        ASSERT_TRUE(pumpUntil([&] { return stops == 1; }));
        // Gives a surplus edge time to arrive before the counts are checked.
        pumpFor(0.1);
        EXPECT_EQ(starts, 1);
        EXPECT_EQ(stops, 1);
        EXPECT_FALSE(listener->keyDown());
        EXPECT_EQ(events.events(), (std::vector { Event::talkDown, Event::talkUp }));
    }
}

TEST_F(TalkKeyTest, LeftHandAndOtherKeysGiveNoEdge)
{
    const std::pair<HotkeyChoice, KeySym> cases[] = {
        { HotkeyChoice::rightControl, XK_Control_R },
        { HotkeyChoice::rightAlt, XK_Alt_R },
        { HotkeyChoice::rightSuper, XK_Super_R },
    };
    const KeySym others[] = { XK_Control_L, XK_Alt_L, XK_Super_L, XK_Shift_R, XK_Shift_L, XK_a };
    for (const auto& [choice, sym] : cases) {
        SCOPED_TRACE(std::string(rawValue(choice)));
        ASSERT_TRUE(listen(choice));
        starts = stops = 0;
        for (KeySym other : others) {
            // Skips keysyms the keymap lacks, and any that share a keycode with the chosen key,
            // because tapping those would press the chosen key itself.
            if (keyboard.code(other) != 0 && keyboard.code(other) != keyboard.code(sym))
                keyboard.tap(other);
        }
        // The chosen key pressed while a left-hand one is held still counts.
        keyboard.press(XK_Alt_L);
        ASSERT_TRUE(tapAndSettle(sym));
        keyboard.release(XK_Alt_L);
        EXPECT_EQ(starts, 1);
        EXPECT_EQ(stops, 1);
    }
}

TEST_F(TalkKeyTest, HoldingTheKeyWithAutoRepeatGivesNoExtraEdges)
{
    Display* display = keyboard.display();
    const KeyCode code = keyboard.code(XK_Control_R);
    // Make keys repeat, fast, the talk key included (modifiers often do not repeat).
    XKeyboardControl control;
    // Together with KBKey this limits the repeat mode to the one key; the global switch is turned
    // on separately below.
    control.key = code;
    control.auto_repeat_mode = AutoRepeatModeOn;
    XChangeKeyboardControl(display, KBKey | KBAutoRepeatMode, &control);
    XAutoRepeatOn(display);
    // Repeats begin after 50 ms and then come every 20 ms, so a key held for 0.5 s can repeat
    // about (500 - 50) / 20 = 22 times.
    XkbSetAutoRepeatRate(display, XkbUseCoreKbd, 50, 20);
    XSync(display, False);

    // The server repeats held keys: a letter held in a text field types itself many times.
    testing::TextTarget target;
    ASSERT_TRUE(target.started());
    ASSERT_TRUE(target.focus("line"));
    keyboard.press(XK_a);
    pumpFor(0.4);
    keyboard.release(XK_a);
    EXPECT_TRUE(pumpUntil([&] { return target.text("line").value_or("").size() > 3; }, 5)) << "held keys repeat on this server";

    // A listener of our own counts the raw presses the server reports for the talk key.
    auto observer = X11Connection::open();
    ASSERT_TRUE(observer);
    unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
    XISetMask(bits, XI_RawKeyPress);
    XIEventMask mask { XIAllMasterDevices, sizeof(bits), bits };
    XISelectEvents(observer->display(), DefaultRootWindow(observer->display()), &mask, 1);
    // The selection must be in force at the server before the talk key goes down, or the first raw
    // presses would be missed.
    XSync(observer->display(), False);

    ASSERT_TRUE(listen(HotkeyChoice::rightControl));
    starts = stops = 0;
    keyboard.press(XK_Control_R);
    pumpFor(0.5);
    keyboard.release(XK_Control_R);
    ASSERT_TRUE(pumpUntil([&] { return stops == 1; }));
    pumpFor(0.1);
    EXPECT_EQ(starts, 1);
    EXPECT_EQ(stops, 1);
    EXPECT_EQ(events.events(), (std::vector { Event::talkDown, Event::talkUp }));

    int presses = 0;
    int repeats = 0;
    // The observer's events have been queuing on its own connection during the hold and are
    // drained only now.
    while (XPending(observer->display()) > 0) {
        XEvent event;
        XNextEvent(observer->display(), &event);
        // Event data exists only after a successful XGetEventData, so skipping here leaves nothing
        // to free; every other path reaches XFreeEventData.
        if (event.type != GenericEvent || !XGetEventData(observer->display(), &event.xcookie))
            continue;
        const auto* raw = static_cast<const XIRawEvent*>(event.xcookie.data);
        if (event.xcookie.evtype == XI_RawKeyPress && raw->detail == code) {
            ++presses;
            // The repeat figures are only printed, not asserted; the test rests on the listener's
            // edges.
            repeats += (raw->flags & XIKeyRepeat) != 0 ? 1 : 0;
        }
        XFreeEventData(observer->display(), &event.xcookie);
    }
    std::cout << "raw presses of the held talk key: " << presses << " (" << repeats << " flagged as repeats)\n";

    // Keyboard settings belong to the server and outlive this test, so slower repeating is set
    // again for whatever runs next: 660 ms delay, 40 ms interval.
    XkbSetAutoRepeatRate(display, XkbUseCoreKbd, 660, 40);
    XSync(display, False);
}

TEST_F(TalkKeyTest, ALostConnectionIsNoticedAndTheNextStartRebuildsTheListener)
{
    ASSERT_TRUE(listen(HotkeyChoice::rightControl));
    keyboard.press(XK_Control_R);
    ASSERT_TRUE(pumpUntil([&] { return starts == 1; }));
    // Drops the talkDown of the press, leaving only what the lost connection causes for the
    // comparison below.
    events.clear();

    ASSERT_GE(source->connectionSocketForTesting(), 0);
    ::shutdown(source->connectionSocketForTesting(), SHUT_RDWR);
    ASSERT_TRUE(pumpUntil([&] { return !listener->isLive(); }));
    // The result is ignored because the next line checks the count and reports its value.
    pumpUntil([&] { return stops == 1; }, 1);
    EXPECT_EQ(stops, 1) << "the held key counts as released";
    EXPECT_EQ(events.events(), (std::vector { Event::inputTapDisabled, Event::talkUp }));
    // Only the listener's connection was cut; the server still holds the key down, and it must go
    // up before a later tap can be a fresh press.
    keyboard.release(XK_Control_R);

    ASSERT_TRUE(listen(HotkeyChoice::rightControl));
    EXPECT_TRUE(listener->isLive());
    starts = stops = 0;
    ASSERT_TRUE(tapAndSettle(XK_Control_R));
    EXPECT_EQ(starts, 1);
}

TEST_F(TalkKeyTest, FnCreatesNoListener)
{
    EXPECT_FALSE(listen(HotkeyChoice::fn));
    EXPECT_FALSE(listener->isLive());
}

} // namespace
} // namespace sayloft
