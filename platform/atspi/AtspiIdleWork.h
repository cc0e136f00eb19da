#pragma once
// What the accessibility reader's thread has to do between readings, one thing at a time: look
// for a lost bus again, check the known focus after the active window changed, or search for a
// focus nobody announced. The thread's wait and its work both go by `dueAt()`, so they cannot
// disagree: it sleeps until the task is due and does it then. Whatever cut a task short (a
// reading, the reader's destruction) leaves it due, to be taken up once the thread is idle again.
// AT-SPI thread only.
#include <chrono>
#include <cstddef>
#include <optional>

namespace sayloft {

enum class AtspiIdleTask {
    none,       // nothing until the bus, the applications or the window manager tell of a change
    reconnect,  // the bus could not be reached or went away
    checkFocus, // the active window changed: is the known focus still the focus, or the new application's last?
    search,     // nobody announced the focus: walk the active windows for it
};

class AtspiIdleWork {
public:
    using Clock = std::chrono::steady_clock;

    // After the active window changes, the applications have this long to announce the new focus
    // before the reader checks it itself; where a search then finds none (a window just shown
    // builds its accessible tree, and focuses its field, a moment later), it looks again after the
    // next times.
    static constexpr std::chrono::milliseconds lookAgainAfter[] { std::chrono::milliseconds(250),
        std::chrono::milliseconds(1000), std::chrono::milliseconds(3000) };
    // A bus that cannot be reached is looked for again after this long, then twice as long each
    // time, up to `maxReconnectInterval` (a reading always looks at once).
    static constexpr std::chrono::seconds reconnectInterval { 5 };
    static constexpr std::chrono::seconds maxReconnectInterval { 300 };
    static constexpr std::chrono::seconds askAgainAfter { 1 };

    AtspiIdleTask task() const { return task_; }
    // When the task is due; nothing when there is none.
    std::optional<Clock::time_point> dueAt() const;
    bool due(Clock::time_point now) const;

    // The bus was reached: whatever had the focus before was announced to nobody.
    void connected(Clock::time_point now);
    // The bus could not be reached: looked for again later, less often each time.
    void unreachable(Clock::time_point now);
    // The bus went away (the desktop restarted it): looked for at once.
    void lost(Clock::time_point now);
    // The active window changed (ignored while the bus is away: nothing can be checked).
    void windowChanged(Clock::time_point now);
    // An application announced its focus: there is nothing to search for.
    void focusAnnounced();
    // The check after a change of window ended: it confirmed a focus, or a search follows.
    void checked(bool confirmed, Clock::time_point now);
    // The check after a change of window could not tell: an application left a call unanswered.
    // It is checked again at the next look; after the last, a search follows.
    void checkUnanswered(Clock::time_point now);
    // A search found the focus, or looked everywhere and found nothing.
    void searched(bool found, Clock::time_point now);
    // A reading's search ran out of its budget: the thread goes on with it, with more room.
    void searchCutShort(Clock::time_point now);
    // The thread's own search ran out of its budget: nothing more until the next change.
    void searchGaveUp();
    // The thread's own search found the focus but passed applications it could not ask to wake
    // yet (too many questions open, a bus slow to take the question's connection): the next
    // search asks them, `askAgainAfter` later rather than at once.
    void searchLeftUnasked(Clock::time_point now);

private:
    void schedule(AtspiIdleTask task, Clock::time_point at);
    // The check due at the next of `lookAgainAfter` since the last change of window; false when
    // none is left.
    bool lookAgain(Clock::time_point now);

    AtspiIdleTask task_ = AtspiIdleTask::none;
    Clock::time_point at_ {};
    Clock::duration reconnectDelay_ = reconnectInterval;
    size_t looksAfterChange_ = 0; // of lookAgainAfter, since the last change of window
};

} // namespace sayloft
