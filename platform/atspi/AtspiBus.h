#pragma once
// A connection of our own to the accessibility bus, spoken to in AT-SPI's D-Bus protocol with
// blocking calls. It is private (libdbus's dbus_connection_open_private) and no main loop ever
// watches it: only the thread that opened it reads or writes it, inside its own calls. So the
// GLib main context the application's event loop runs (and GTK's, under a GTK platform theme)
// never sees it, and the reader's thread never runs anything of GLib's.
// Every call gives up after the call timeout given at opening, or sooner at the deadline the
// caller set; a failed call answers nothing. Not thread-safe: one thread uses a bus.
#include "platform/atspi/AtspiPerApplication.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

struct DBusConnection; // libdbus, kept out of this header
struct DBusMessage;

namespace sayloft {

// An element on the accessibility bus: the application's bus name and the element's path.
struct AtspiObject {
    std::string bus;
    std::string path;
    bool operator==(const AtspiObject&) const = default;
};

// The AT-SPI numbers the reader asks about (AtspiStateType and AtspiRole of the protocol).
namespace atspiProtocol {
constexpr uint32_t stateActive = 1;
constexpr uint32_t stateEditable = 7;
constexpr const char* nullPath = "/org/a11y/atspi/null"; // no element
constexpr uint32_t stateFocused = 12;
constexpr uint32_t rolePasswordText = 40;
// A state set is an array of 32-bit words, bit n of the set in word n / 32.
bool hasState(const std::vector<uint32_t>& words, uint32_t state);
// Where every application keeps its root element (its windows are the root's children).
constexpr const char* rootPath = "/org/a11y/atspi/accessible/root";
} // namespace atspiProtocol

// An element announcing that it gained or lost the keyboard focus.
struct AtspiFocusEvent {
    AtspiObject element;
    bool gained = false;
};

// What the applications announced since the last time it was asked.
struct AtspiFocusEvents {
    std::vector<AtspiFocusEvent> events; // oldest first
    bool disconnected = false;           // the bus went away
    std::vector<std::string> departed;  // applications that left the bus, by bus name
};

class AtspiBus {
public:
    using Clock = std::chrono::steady_clock;
    struct MessageUnref {
        void operator()(DBusMessage* message) const;
    };
    using Message = std::unique_ptr<DBusMessage, MessageUnref>;

    // What org.a11y.Bus on the session bus at `sessionAddress` tells of the accessibility bus's
    // address (asking may start the bus's launcher); hello and question each within `timeoutMs`.
    static std::optional<std::string> askSessionBus(const std::string& sessionAddress, int timeoutMs);
    // Connects and says hello to the bus at `address`, then asks the bus for the applications'
    // focus announcements, each step within `setupTimeoutMs`; nothing when the connection or
    // hello fails. Every later call waits at most `callTimeoutMs`.
    static std::unique_ptr<AtspiBus> open(const std::string& address, int setupTimeoutMs, int callTimeoutMs);
    ~AtspiBus();
    AtspiBus(const AtspiBus&) = delete;
    AtspiBus& operator=(const AtspiBus&) = delete;

    // The desktop: the registry's root, whose children are the applications.
    static AtspiObject desktop();

    // Calls made after `deadline` fail at once; a call that starts before it waits at most until
    // it. Nothing: no deadline beyond each call's own timeout.
    void setDeadline(std::optional<Clock::time_point> deadline) { deadline_ = deadline; }
    bool pastDeadline() const { return deadline_ && Clock::now() >= *deadline_; }

    // The process behind a connection on the bus (org.freedesktop.DBus), or nothing.
    std::optional<uint32_t> processOf(const std::string& busName);

    // org.a11y.atspi.Accessible
    std::optional<int32_t> childCount(const AtspiObject& object);
    std::optional<AtspiObject> childAt(const AtspiObject& object, int32_t index);
    // Nothing when the call fails; an element without a parent answers the protocol's null path.
    std::optional<AtspiObject> parent(const AtspiObject& object);
    std::optional<std::vector<uint32_t>> states(const AtspiObject& object);
    std::optional<uint32_t> role(const AtspiObject& object);
    std::optional<std::vector<std::string>> interfaces(const AtspiObject& object);
    // org.a11y.atspi.Collection: the elements beneath `root` that tell they have the keyboard
    // focus, in the tree's order, at most `most`, found by the application itself in one call
    // (ATK's bridge: GTK 3, Chromium, Firefox). Nothing when the call fails. An application that
    // answers with an error has no such interface (GTK 4, Qt): it is not asked again while it is
    // on the bus, and hasCollection says so.
    std::optional<std::vector<AtspiObject>> focusedWithin(const AtspiObject& root, int32_t most);
    bool hasCollection(const std::string& busName) const { return !withoutCollection_.contains(busName); }
    // org.a11y.atspi.Application: asks `application` for the address of its own bus ("wakes" it),
    // once while it is on the bus, over a connection opened for the question alone (its hello
    // within one call's timeout); counted as one call. Returns at once: questions to several
    // applications are open side by side, and awaitWake waits for one. False, asking nothing,
    // where it was asked before or `maxOpenWakes` questions are open, nor where the question could
    // not go out (asked another time).
    // Neither asking nor waiting heeds setDeadline: a caller that may not wait does not ask.
    // Why: ATK's bridge (GTK 3, Chromium) follows its toolkit's events only while a client that
    // asked this is on the bus, and Chromium tells which of its windows is ACTIVE only from the
    // first time it was asked: before that none is, and no search finds its focus. While that
    // client stays, the application relays every key press to the registry and holds it until
    // the registry answers, hence a connection of its own, closed once answered. The bridge takes
    // the asker on when it answers, even one that has left, and then relays for good: so the
    // connection stays until the answer comes or the application leaves the bus, however late.
    bool askToWake(const AtspiObject& application, int waitMs);
    bool askedToWake(const AtspiObject& application) const { return woken_.contains(application.bus); }
    // Its question needs no more waiting: answered, unanswered for `waitMs` after it was asked,
    // or it could not be asked.
    bool wakeWaited(const AtspiObject& application) const;
    // Waits until wakeWaited, giving way as soon as `yielding` says so (false then).
    bool awaitWake(const AtspiObject& application, const std::function<bool()>& yielding);
    // Closes, without waiting, the questions answered and those of applications that left; the
    // rest stay open, watched through their descriptors.
    void settleWakes();
    std::vector<int> openWakeDescriptors() const;
    size_t openWakes() const { return openWakes_.size(); }
    // Questions left open that have to be waited for: one per application that does not answer.
    static constexpr size_t maxOpenWakes = 32;
    // Applications remembered as asked: more than a desktop runs, so each is asked once.
    static constexpr size_t maxWokenApplications = 1024;
    // The toolkit the application on `busName` is built on ("Chromium", "GTK", "Qt").
    std::optional<std::string> toolkitName(const std::string& busName);
    // org.a11y.atspi.Text
    std::optional<int32_t> caretOffset(const AtspiObject& object);
    std::optional<int32_t> characterCount(const AtspiObject& object);
    std::optional<int32_t> selectionCount(const AtspiObject& object);
    std::optional<std::pair<int32_t, int32_t>> selection(const AtspiObject& object, int32_t index);
    std::optional<std::string> text(const AtspiObject& object, int32_t start, int32_t end); // UTF-8

    // Reads, without waiting, what reached the connection: the focus announcements in order and
    // the applications that left (forgotten as asked to wake), everything else dropped; at most `maxMessages` messages, so that a flood cannot keep the
    // caller here. Tells too whether the bus is gone, which a socket shows only once it is read.
    AtspiFocusEvents takeFocusEvents(int maxMessages);
    // Messages wait to be taken, read already or still in the socket.
    bool hasWaitingMessages() const;
    // The connection's socket, to wait on for announcements; -1 when it has none.
    int fileDescriptor() const;

    // The calls made since the last time this was asked.
    uint64_t takeCallCount() { return std::exchange(calls_, 0); }
    // Calls that ran out of their time without an answer (an application busy or hung), since
    // the bus was opened: such a call tells nothing of what it asked.
    uint64_t unansweredCalls() const { return unanswered_; }

private:
    AtspiBus(DBusConnection* connection, std::string address, int callTimeoutMs);
    // A question asked to wake an application, on a connection of its own.
    struct OpenWake {
        std::string application; // its bus name
        DBusConnection* connection;
        uint32_t serial;
    };
    bool settled(OpenWake& wake); // answered, or the application left, and then closed
    Message call(Message request); // counted, within the deadline
    void listenForFocus(int timeoutMs);

    DBusConnection* connection_;
    std::string address_;
    int callTimeoutMs_;
    // Applications asked for their bus: until when the answer is waited for.
    AtspiPerApplication<Clock::time_point> woken_ { maxWokenApplications };
    AtspiPerApplication<bool> withoutCollection_ { maxWokenApplications };
    std::vector<OpenWake> openWakes_;
    std::optional<Clock::time_point> deadline_;
    uint64_t calls_ = 0;
    uint64_t unanswered_ = 0;
};

} // namespace sayloft
