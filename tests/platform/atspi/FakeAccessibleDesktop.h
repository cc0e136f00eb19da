#pragma once
// A desktop of fake accessible applications on an accessibility bus of its own, for tests of
// the AT-SPI reader against applications that are slow, failing, hung or lying. The fake starts
// a private dbus-daemon, then serves the registry and each application, each on a libdbus
// connection of its own (so each has its own unique name, as real applications do), from one
// thread of its own. Delays never hold that thread up: a late answer waits in a queue, so the
// other applications keep answering meanwhile.
// Thread-safe: a test calls it from its own thread while the serving thread answers.
#include <QTemporaryDir>

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

struct DBusConnection;
struct DBusMessage;

namespace sayloft::testing {

// The AT-SPI roles the fake trees use (AtspiRole of the protocol); the states are the reader's
// own atspiProtocol numbers.
namespace atspiRole {
constexpr uint32_t frame = 23;
constexpr uint32_t panel = 39;
constexpr uint32_t passwordText = 40;
constexpr uint32_t pushButton = 43;
constexpr uint32_t text = 61;
constexpr uint32_t entry = 79;
} // namespace atspiRole

// How an application answers a method.
struct FakeAnswer {
    std::chrono::milliseconds delay { 0 };
    bool fails = false;  // an error instead of the result
    bool never = false;  // no answer at all: a hung application
};

// Answers that are not prompt, by method name (a property's name for Properties.Get:
// "ChildCount", "CaretOffset"), or "*" for every method.
using FakeAnswers = std::map<std::string, FakeAnswer>;

// One element of an application's tree.
struct FakeElement {
    std::string name; // its path is /org/a11y/atspi/accessible/<name>; a name is made up when empty
    uint32_t role = 0;
    std::vector<uint32_t> states; // state numbers, sent as a set of two 32-bit words
    // A text element (org.a11y.atspi.Text) when set: UTF-8, offsets count code points.
    std::optional<std::string> text;
    int32_t caret = 0;
    // CaretOffset answers -1 this many times first, as Firefox does while it fills its caret's
    // cache, which it begins on the first question.
    int caretUnknownFirstAsks = 0;
    std::optional<std::pair<int32_t, int32_t>> selection;
    std::vector<FakeElement> children;
    // Told as ChildCount instead of the number of children; an index past the children answers
    // an error (a huge table whose cells all fail).
    std::optional<int32_t> childCount;
    FakeAnswers answers; // to calls on this element, before its application's
    // Cut off from the tree: its parent no longer lists it and it tells of no parent (a
    // browser's hidden tab).
    bool detached = false;
};

struct FakeApplication {
    std::vector<FakeElement> windows; // the children of its root
    FakeAnswers answers; // to calls on any of its elements
    // GetText answers from the start asked to the end of the text and beyond, whatever end was asked.
    bool overlongText = false;
    // As Chromium: no window tells it is ACTIVE until a client has asked the application for its
    // own bus (GetApplicationBusAddress), however long ago and whether or not it is still there.
    bool activeOnceAskedForItsBus = false;
    std::string toolkit = "GTK"; // its ToolkitName
    // As ATK's bridge: Collection.GetMatches answers the focused elements beneath the element
    // asked, in the tree's order (the rule is taken to ask for FOCUSED). Without it the
    // application has no such interface, as GTK 4 and Qt.
    bool collection = false;
};

class FakeAccessibleDesktop {
public:
    using Clock = std::chrono::steady_clock;

    explicit FakeAccessibleDesktop(std::vector<FakeApplication> applications);
    ~FakeAccessibleDesktop();
    FakeAccessibleDesktop(const FakeAccessibleDesktop&) = delete;
    FakeAccessibleDesktop& operator=(const FakeAccessibleDesktop&) = delete;

    // The bus runs and every application is on it.
    bool started() const;
    // The bus's current address (the reader's address lookup); any thread.
    std::optional<std::string> address() const;
    // Kills the bus and starts a new one at a new address, serving the same desktop there (as
    // a desktop restarting its accessibility bus). False when the new bus did not come up.
    bool restartBus();

    // The calls received so far of a method (named as in FakeAnswers), by the
    // registry and every application together.
    int calls(const std::string& method) const;
    int totalCalls() const;
    // The calls received so far on the element of that name, in any application.
    int callsOn(const std::string& element) const;
    // The clients that asked an application for its own bus and are still on the bus: each one
    // the application answered makes a real application (ATK's bridge) relay every key press to
    // the registry.
    std::optional<int> askersStillConnected();
    // Answers to that question given so far, and those given to clients no longer on the bus:
    // ATK's bridge takes them on all the same and, never told they left, relays every key press
    // for good.
    int answersToAskers() const;
    int answersToDepartedAskers() const;
    // When the application was first asked for its own bus, or nothing.
    std::optional<Clock::time_point> firstAskedAt(size_t application) const;
    // The application leaves the bus (it quit). Returns once the bus has let it go.
    bool leave(size_t application);

    // The element gains or loses the keyboard focus: its FOCUSED state changes and its
    // application sends object:state-changed:focused, as toolkits do. Returns once the bus has
    // taken the event in (a call the application made after it was answered).
    bool setFocused(size_t application, const std::string& element, bool focused);
    // The window becomes active or inactive: its ACTIVE state changes and its application sends
    // window:activate or window:deactivate.
    bool setActive(size_t application, const std::string& window, bool active);
    // The element's `state` changes and nothing is announced (as a browser's tab switch, seen by
    // nobody who does not listen for it).
    bool setStateSilently(size_t application, const std::string& element, uint32_t state, bool on);
    // The element is cut off from its parent, or put back, silently.
    bool setDetached(size_t application, const std::string& element, bool detached);
    // The element answers as `answers` say from now on.
    bool setAnswers(size_t application, const std::string& element, FakeAnswers answers);
    // The application announces `count` times that the element gained or lost the focus, the
    // last time `lastGained`, alternating before, and changes no state. Returns once the bus
    // has taken them all in.
    bool announceFocus(size_t application, const std::string& element, int count, bool lastGained);
    // The bytes the bus holds for connections other than the fake's own: messages routed to a
    // listener that has not read them yet. Nothing when the bus cannot tell.
    std::optional<int64_t> bytesQueuedForOthers() const;

private:
    struct Application;
    struct Pending;

    bool startBus();
    void stopBus();
    void serve();
    // Runs `command` on the serving thread and waits for its result, at most `limit`.
    bool onServingThread(std::function<bool()> command, std::chrono::seconds limit = std::chrono::seconds(5));
    // Sets or clears `state` of `element` and sends the signal a toolkit sends for it.
    bool changeState(size_t application, const std::string& element, uint32_t state, bool on, const char* interface,
        const char* member, const char* kind, int32_t detail);
    void wake();
    // Runs `change` on the element, under the lock, on the serving thread; nothing is announced.
    bool changeSilently(size_t application, const std::string& element, std::function<void(FakeElement&)> change);
    void answer(DBusConnection* connection, Application* application, DBusMessage* request);
    DBusMessage* registryReply(DBusMessage* request);
    DBusMessage* applicationReply(Application& application, DBusMessage* request);
    // Whether `name` is on the bus; nothing when the bus does not say. Serving thread.
    std::optional<bool> onBus(const std::string& name);
    // The application answers `asker`'s question for its bus, as ATK's bridge does.
    void answered(Application& application, const std::string& asker);
    bool sendEvent(Application& application, const std::string& path, const char* interface, const char* member,
        const char* kind, int32_t detail, bool waitForBus = true);

    QTemporaryDir dir_;
    pid_t daemonPid_ = -1;
    int daemonOutput_ = -1; // the daemon's standard output, open while it runs
    std::vector<std::unique_ptr<Application>> applications_;
    DBusConnection* registry_ = nullptr;
    std::string registryUniqueName_;
    int wakeFd_ = -1;

    mutable std::mutex mutex_; // guards what follows, and the elements' states
    std::optional<std::string> address_;
    std::map<std::string, int> calls_;
    std::map<std::string, int> callsByPath_;
    int answersToAskers_ = 0;
    int answersToDepartedAskers_ = 0;
    std::map<size_t, Clock::time_point> firstAskedAt_;
    std::vector<std::function<void()>> commands_;
    bool stopping_ = false;

    std::vector<Pending> pending_; // serving thread only
    std::thread thread_;
};

} // namespace sayloft::testing
