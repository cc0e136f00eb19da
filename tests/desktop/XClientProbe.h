#pragma once
// What the X server tells a test about another process's windows: which connection made a
// window, whether it holds the keyboard focus, and how long the process's main thread takes to
// answer a ping. MainThreadPing works on a thread and X connection of its own and may be read
// from any thread; the functions block for a few round trips on a connection of their own.
#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace sayloft {
class X11Connection;
}

namespace sayloft::desktoptest {

// Whether two windows were made by the same X connection (the server hands every connection a
// range of ids of its own): a toolkit drawing with a connection of its own, as GTK does beside
// Qt, makes windows from another range. Nothing when the server could not be asked.
std::optional<bool> sameXConnection(unsigned long window, unsigned long other);

// Whether the keyboard focus is on `window` or inside it.
bool hasInputFocus(unsigned long window);

// The window that holds the keyboard focus now, as the paste tells it (its class and program),
// for a failure's message.
std::string focusedWindowDescription();

// Sends _NET_WM_PING to a Qt window, one at a time every 100 ms, and times the answer Qt sends
// back to the root window. Qt answers on its main thread, so a ping's wait is how long that
// thread was busy or blocked.
class MainThreadPing {
public:
    explicit MainThreadPing(unsigned long window);
    ~MainThreadPing();
    MainThreadPing(const MainThreadPing&) = delete;
    MainThreadPing& operator=(const MainThreadPing&) = delete;

    // Begins a new measurement: what waited before counts no more.
    void restart();
    // The longest a ping waited since `restart`, a ping still waiting with its wait so far.
    double longestWaitSeconds() const;
    // Pings answered since `restart`. None at all: the window does not take part (or there is no
    // display), and a wait says nothing.
    int answered() const;

private:
    using Clock = std::chrono::steady_clock;
    void run(X11Connection& x);
    double waitedLocked(Clock::time_point now) const;

    unsigned long window_;
    std::unique_ptr<X11Connection> x_;
    mutable std::mutex mutex_;
    Clock::time_point since_;
    Clock::time_point sentAt_;
    bool waiting_ = false;
    double longest_ = 0;
    int answered_ = 0;
    bool stop_ = false;
    std::thread thread_;
};

} // namespace sayloft::desktoptest
