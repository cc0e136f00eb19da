#pragma once
// The focused text element, read through AT-SPI. Every reading happens on one dedicated thread,
// over a connection to the accessibility bus that only that thread uses and that no event loop
// but the thread's own watches (AtspiBus): callers hand jobs to the thread and await their
// results. So the main thread's event loop, and the desktop's GTK dialogs under a GTK platform
// theme, run on GLib's main context as usual without ever meeting the reader.
//
// The focus is followed the way the desktop's own tools follow it: the applications announce
// the element that gains the keyboard focus, and a reading checks that element and its window
// (a few calls) instead of walking the active window. Between readings the thread takes the
// announcements as they come, so none pile up on the bus, and where nothing was announced (the
// first connection, a window activated without a word, an application that announces nothing)
// it searches for the focus itself, with room for deep trees and off any dictation's path. A
// reading searches only when that found nothing either.
#include "platform/ActiveWindowWatch.h"
#include "platform/atspi/AtspiBus.h"
#include "platform/atspi/AtspiFocusSearch.h"
#include "platform/atspi/AtspiIdleWork.h"
#include "platform/atspi/AtspiPerApplication.h"
#include "platform/base/Async.h"
#include "platform/FocusedText.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace sayloft {

class AtspiReader final : public FocusedTextSource {
public:
    // Each AT-SPI call gives up after this long, however the reader connected.
    static constexpr int callTimeoutMs = 100;
    // A reading's search for the focused element starts no call after this long (the reading's
    // race is 0.4 s), nor more than `searchCalls` calls, all its searches together.
    static constexpr double searchSeconds = 0.35;
    static constexpr int searchCalls = 1500;
    // A reading starts no call after this long, and every call it made has ended by then (its
    // reconnection too): past the race nothing it reads is used, and the next reading waits.
    static constexpr double readingSeconds = 0.6;
    // The connection made at start-up may wait this long for each step: asking the session
    // bus for the accessibility bus may start the bus's launcher.
    static constexpr int startupTimeoutMs = 5000;
    // Between readings: a search where nothing was announced may take this long and this many
    // calls (a GTK 4 document lies some 16 levels down); it gives way to any reading.
    static constexpr double idleSearchSeconds = 20.0;
    static constexpr int idleSearchCalls = 20000;
    // Announcements taken in one go, between readings and at a reading's start: a flood is taken
    // in turns, and a reading waits behind no more than this.
    static constexpr int announcementsPerTake = 4096;
    // A focused field always has a caret, but Firefox answers -1 while it fills its caret's
    // cache, which it begins on the first question: asked again this many times, this far apart.
    static constexpr int caretAskedAgain = 5;
    static constexpr std::chrono::milliseconds caretAskAgainAfter { 20 };
    // How far up from an element its window is looked for.
    static constexpr int maxDepth = 64;
    // The thread's own attempt to reach a lost bus, between readings: steps as short as a
    // reading's calls, so a reading waits for no more than one of them.
    static constexpr int idleReconnectMs = callTimeoutMs * 3;
    // While questions to wake applications are open, the thread looks at them at least this
    // often, whatever their descriptors tell.
    static constexpr std::chrono::seconds openWakesLookedAtEvery { 5 };
    // Applications remembered for their windows and focus, and as the reader's own or not.
    static constexpr size_t rememberedApplications = 64;
    static constexpr size_t rememberedProcesses = AtspiBus::maxWokenApplications;

    // Where a reader finds the accessibility bus, waiting at most the given milliseconds for
    // each step; tests hand a bus of their own.
    using AddressLookup = std::function<std::optional<std::string>(int timeoutMs)>;

    // A reader on the bus `lookup` finds, told of active-window changes by `windows` (none: the
    // reader learns of a new window from the applications alone). It never walks the windows of
    // the process `ownProcess`: that process answers on its main thread, which a walk of its
    // windows would keep busy whenever one of them is activated (its own windows know their focus
    // without the bus).
    AtspiReader(AddressLookup lookup, std::unique_ptr<ActiveWindowWatch> windows,
        std::optional<uint32_t> ownProcess = std::nullopt);
    // Idle work gives way at once (within the call in flight); jobs already handed over still run.
    ~AtspiReader() override;

    // Connects on the reader's thread, with time for the bus's launcher to start, so that the
    // first dictation does not wait for it, and looks for the focus there. Returns at once.
    void connectInBackground();

    // AT-SPI calls made so far by every reading of this reader, and between readings; any thread.
    uint64_t callsMade() const { return callsMade_.load(std::memory_order_relaxed); }
    // Of those, the calls made by readings alone: not the thread's own look that a reading cut
    // short, whose calls are counted once it gives way; any thread.
    uint64_t readingCallsMade() const { return readingCalls_.load(std::memory_order_relaxed); }
    // Looks for the focus finished between readings (a check after a change of window, a
    // search where nothing was announced); any thread.
    uint64_t backgroundLookups() const { return backgroundLookups_.load(std::memory_order_relaxed); }

    // Runs `job` on the AT-SPI thread with this reader as its source. Every call the job makes
    // counts against one reading's limits, measured from now: a reading that waited for the
    // thread has that much less time (what it reads past its caller's race is not used).
    template <typename T>
    QCoro::Task<T> run(std::function<T(FocusedTextSource&)> job)
    {
        // The job travels as one plain pointer, owned by the call that runs it: a functor
        // that fits std::function's inline buffer stays clear of GCC 12's double destruction
        // of a coroutine's moved-from function argument.
        struct Call {
            AtspiReader* reader;
            std::function<T(FocusedTextSource&)> job;
            Clock::time_point posted;
        };
        auto* call = new Call { this, std::move(job), Clock::now() };
        return queue_.run<T>([call]() -> T {
            std::unique_ptr<Call> owned(call);
            owned->reader->beginReading(owned->posted);
            T result = owned->job(*owned->reader);
            owned->reader->endReading();
            return result;
        });
    }

    // Only on the AT-SPI thread (inside a job).
    std::unique_ptr<FocusedText> focusedText() override;
    FocusedEditability focusedEditability() override;

private:
    using Clock = AtspiBus::Clock;

    // Whether the known focus still holds; undecided when the budget ran out (or a reading
    // interrupted) before the calls could tell, and then the focus is kept for the next look.
    enum class FocusCheck { confirmed, refuted, undecided };

    // Each step within `stepTimeoutMs` and before `deadline`; `yielding` (when given) is asked
    // between the steps, and a connection it cut short stays due.
    void connect(int stepTimeoutMs, Clock::time_point deadline, const std::function<bool()>& yielding = {});
    void dropConnection(); // with everything learnt over it
    void beginReading(Clock::time_point posted); // takes the announcements; connects again after a lost bus
    void endReading();
    void takeAnnouncements();
    // Between readings, on the AT-SPI thread.
    std::vector<int> idleDescriptors() const;
    std::optional<Clock::time_point> idleDueAt() const;
    std::optional<std::chrono::milliseconds> idleTimeout() const;
    void idle();
    // Each says how it ended, for the log.
    const char* checkAfterChange(AtspiSearchBudget& budget, const std::function<bool()>& yielding);
    const char* searchWhileIdle(AtspiSearchBudget& budget, const std::function<bool()>& yielding);
    // The element holding the keyboard focus, or nothing. `activeWindowSeen`, when given, tells
    // whether an accessible application has the active window. AT-SPI thread.
    std::optional<AtspiObject> findFocusedElement(bool* activeWindowSeen = nullptr);
    // `windowActive`: its window was seen active just now, and is not asked again.
    FocusCheck checkKnownFocus(AtspiSearchBudget& budget, bool windowActive = false);
    // The element an application last had focused, where that application's window is active
    // again and the element still focused in it.
    FocusCheck recallFocus(AtspiSearchBudget& budget);
    void rememberFocus(const AtspiObject& element);
    // Goes on with the search under way, or starts one, under `budget`; what it finds becomes
    // the known focus. No walk enters the windows of `ownProcess`.
    AtspiFocusSearchResult search(AtspiSearchBudget& budget);
    AtspiFocusSearch newSearch();
    bool isOwnApplication(AtspiBus& bus, const AtspiObject& application);
    // `element` lies in `window`'s tree, its parents followed up to it; nothing when the budget
    // ran out first.
    std::optional<bool> withinWindow(const AtspiObject& element, const AtspiObject& window, AtspiSearchBudget& budget);
    void rememberActiveWindow(const AtspiObject& window);

    // The element that has the focus as far as the announcements and the last search tell,
    // and its window where a reading found it.
    struct Focus {
        AtspiObject element;
        std::optional<AtspiObject> window;
    };

    AddressLookup lookup_;
    std::optional<uint32_t> ownProcess_;
    AtspiPerApplication<bool> ownApplications_ { rememberedProcesses }; // whether it is ownProcess_
    std::unique_ptr<ActiveWindowWatch> windows_; // AT-SPI thread only, as is all that follows
    std::atomic<uint64_t> callsMade_ { 0 };
    std::atomic<uint64_t> readingCalls_ { 0 };
    std::atomic<uint64_t> backgroundLookups_ { 0 };
    std::unique_ptr<AtspiBus> bus_;
    std::optional<Focus> focus_;
    AtspiIdleWork idle_;
    // The window each application last had active: after a switch back to it, one call tells
    // whether it still is.
    AtspiPerApplication<AtspiObject> activeWindows_ { rememberedApplications };
    AtspiPerApplication<AtspiObject> lastFocused_ { rememberedApplications }; // the element it last had focused
    // The searches of the reading under way.
    AtspiSearchBudget readingBudget_;
    // A walk for the focus that ran out of budget: the next reading, or the thread when idle,
    // goes on with it.
    std::optional<AtspiFocusSearch> search_;
    bool unavailableLogged_ = false;
    SerialQueue queue_; // last: its thread ends before what it uses goes
};

} // namespace sayloft
