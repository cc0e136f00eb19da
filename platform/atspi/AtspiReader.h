#pragma once
// The focused text element, read through AT-SPI. libatspi is not thread-safe and puts its
// connections (the accessibility bus, and each application's own) on GLib's default main
// context wherever it is called, so everything it does happens on one dedicated thread that
// owns that context; callers hand jobs to that thread and await their results. Qt's event
// loop must then keep off the context: see beforeApplication.
#include "platform/base/Async.h"
#include "platform/FocusedText.h"

struct _AtspiAccessible; // libatspi's element, kept out of this header

namespace sayloft {

class AtspiReader final : public FocusedTextSource {
public:
    // Each AT-SPI call gives up after this long.
    static constexpr int callTimeoutMs = 100;
    // A search for the focused element stops after this long (the reading's race is 0.4 s).
    static constexpr double searchSeconds = 0.35;

    // The process's reader, created on first use and kept until exit.
    static AtspiReader& shared();

    // Called just before and just after the QApplication is built: Qt then runs its own event
    // loop instead of GLib's default main context. A main thread that dispatched that context
    // would handle libatspi's connections while this reader's thread uses them.
    static void beforeApplication();
    static void afterApplication();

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
    AtspiReader();
    ~AtspiReader() override = default;
    void prepare(); // connects once; later calls only dispatch what arrived meanwhile
    void settle();
    // The element holding the keyboard focus (a new reference), or null. `activeWindowSeen`,
    // when given, tells whether an accessible application has the active window. AT-SPI thread.
    ::_AtspiAccessible* findFocusedElement(bool* activeWindowSeen = nullptr);

    struct State;
    std::shared_ptr<State> state_;
    SerialQueue queue_ { "com.sayloft.accessibility" };
};

} // namespace sayloft
