#pragma once
// The focused text element, read through AT-SPI. Every reading happens on one dedicated thread,
// over a connection to the accessibility bus that only that thread uses and that no event loop
// watches (AtspiBus): callers hand jobs to the thread and await their results. So the main
// thread's event loop, and the desktop's GTK dialogs under a GTK platform theme, run on GLib's
// main context as usual without ever meeting the reader.
//
// The focus is followed the way the desktop's own tools follow it: the applications announce
// the element that gains the keyboard focus, and a reading checks that element and its window
// (a few calls) instead of walking the active window. Only where no announcement tells (the
// first reading, an application that announces nothing) does a reading search.
#include "platform/atspi/AtspiBus.h"
#include "platform/base/Async.h"
#include "platform/FocusedText.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace sayloft {

class AtspiReader final : public FocusedTextSource {
public:
    // Each AT-SPI call gives up after this long.
    static constexpr int callTimeoutMs = 100;
    // A search for the focused element starts no call after this long (the reading's race is
    // 0.4 s), nor more than `searchCalls` calls.
    static constexpr double searchSeconds = 0.35;
    static constexpr int searchCalls = 1500;
    // A reading starts no call after this long, and every call it made has ended by then: past
    // the race nothing it reads is used, and the next reading waits for this one.
    static constexpr double readingSeconds = 0.6;
    // The connection made at start-up may wait this long for each step: asking the session
    // bus for the accessibility bus may start the bus's launcher.
    static constexpr int startupTimeoutMs = 5000;

    // Where a reader finds the accessibility bus, waiting at most the given milliseconds for
    // each step; tests hand a bus of their own.
    using AddressLookup = std::function<std::optional<std::string>(int timeoutMs)>;

    // The process's reader, created on first use and kept until exit.
    static AtspiReader& shared();
    // A reader of its own on the bus `lookup` finds (tests). Its destruction waits for the
    // jobs already handed to it.
    explicit AtspiReader(AddressLookup lookup);
    ~AtspiReader() override;

    // Connects on the reader's thread, with time for the bus's launcher to start, so that the
    // first dictation does not wait for it. Returns at once.
    void connectInBackground();

    // AT-SPI calls made so far by every reading of this reader; any thread.
    uint64_t callsMade() const { return callsMade_.load(std::memory_order_relaxed); }

    // Runs `job` on the AT-SPI thread with this reader as its source. Every call the job makes
    // counts against one reading's limits.
    template <typename T>
    QCoro::Task<T> run(std::function<T(FocusedTextSource&)> job)
    {
        // The job travels as one plain pointer, owned by the call that runs it: a functor
        // that fits std::function's inline buffer stays clear of GCC 12's double destruction
        // of a coroutine's moved-from function argument.
        struct Call {
            AtspiReader* reader;
            std::function<T(FocusedTextSource&)> job;
        };
        auto* call = new Call { this, std::move(job) };
        return queue_.run<T>([call]() -> T {
            std::unique_ptr<Call> owned(call);
            owned->reader->beginReading();
            T result = owned->job(*owned->reader);
            owned->reader->endReading();
            return result;
        });
    }

    // Only on the AT-SPI thread (inside a job).
    std::unique_ptr<FocusedText> focusedText() override;
    FocusedEditability focusedEditability() override;

private:
    void connect(int timeoutMs);
    void beginReading(); // reads the announcements; connects again after a lost bus
    void endReading();
    // The element holding the keyboard focus, or nothing. `activeWindowSeen`, when given, tells
    // whether an accessible application has the active window. AT-SPI thread.
    std::optional<AtspiObject> findFocusedElement(bool* activeWindowSeen = nullptr);
    std::optional<AtspiObject> confirmedFocus();
    void rememberActiveWindow(const AtspiObject& window);

    // The element that has the focus as far as the announcements and the last search tell,
    // and its window where a reading found it.
    struct Focus {
        AtspiObject element;
        std::optional<AtspiObject> window;
    };

    AddressLookup lookup_;
    std::atomic<uint64_t> callsMade_ { 0 };
    std::unique_ptr<AtspiBus> bus_; // AT-SPI thread only, as is focus_
    std::optional<Focus> focus_;
    // The window each application last had active: after a switch back to it, one call tells
    // whether it still is.
    std::map<std::string, AtspiObject> activeWindows_;
    bool unavailableLogged_ = false;
    SerialQueue queue_ { "com.sayloft.accessibility" };
};

} // namespace sayloft
