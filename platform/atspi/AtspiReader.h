#pragma once
// The focused text element, read through AT-SPI. Every reading happens on one dedicated thread,
// over a connection to the accessibility bus that only that thread uses and that no event loop
// watches (AtspiBus): callers hand jobs to the thread and await their results. So the main
// thread's event loop, and the desktop's GTK dialogs under a GTK platform theme, run on GLib's
// main context as usual without ever meeting the reader.
#include "platform/atspi/AtspiBus.h"
#include "platform/base/Async.h"
#include "platform/FocusedText.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace sayloft {

class AtspiReader final : public FocusedTextSource {
public:
    // Each AT-SPI call gives up after this long.
    static constexpr int callTimeoutMs = 100;
    // A search for the focused element stops after this long (the reading's race is 0.4 s).
    static constexpr double searchSeconds = 0.35;

    // Where a reader finds the accessibility bus, waiting at most the given milliseconds for
    // each step; tests hand a bus of their own.
    using AddressLookup = std::function<std::optional<std::string>(int timeoutMs)>;

    // The process's reader, created on first use and kept until exit.
    static AtspiReader& shared();
    // A reader of its own on the bus `lookup` finds (tests). Its destruction waits for the
    // jobs already handed to it.
    explicit AtspiReader(AddressLookup lookup);
    ~AtspiReader() override;

    // AT-SPI calls made so far by every reading of this reader; any thread.
    uint64_t callsMade() const { return callsMade_.load(std::memory_order_relaxed); }

    // Runs `job` on the AT-SPI thread with this reader as its source.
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
            owned->reader->prepare();
            T result = owned->job(*owned->reader);
            owned->reader->settle();
            return result;
        });
    }

    // Only on the AT-SPI thread (inside a job).
    std::unique_ptr<FocusedText> focusedText() override;
    FocusedEditability focusedEditability() override;

private:
    void prepare(); // connects when not connected (again after a lost bus)
    void settle();
    // The element holding the keyboard focus, or nothing. `activeWindowSeen`, when given, tells
    // whether an accessible application has the active window. AT-SPI thread.
    std::optional<AtspiObject> findFocusedElement(bool* activeWindowSeen = nullptr);

    // Where the last search found the focus. Dictations mostly go into the field dictated into
    // before: asking whether it still has the focus costs two calls instead of a search.
    struct Focus {
        AtspiObject window;
        AtspiObject element;
    };

    AddressLookup lookup_;
    std::atomic<uint64_t> callsMade_ { 0 };
    std::unique_ptr<AtspiBus> bus_; // AT-SPI thread only, as is lastFocus_
    std::optional<Focus> lastFocus_;
    bool unavailableLogged_ = false;
    SerialQueue queue_ { "com.sayloft.accessibility" };
};

} // namespace sayloft
