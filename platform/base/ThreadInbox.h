#pragma once
// Calls handed to one thread's event loop from any thread.
#include "platform/base/WakeDescriptor.h"

#include <QObject>

#include <deque>
#include <functional>
#include <mutex>

class QSocketNotifier;
class QTimer;

namespace sayloft {

// The calls wait in a queue under a std::mutex, and an eventfd that the thread's loop watches
// wakes it. Qt's own posting (QMetaObject::invokeMethod) frees the posted event under locks that
// ThreadSanitizer cannot see, so each hand-over through it would read as a race; this one is
// ordered by a lock every sanitizer sees.
class ThreadInbox : public QObject {
public:
    // Without a wake descriptor (eventfd failed) the loop looks for calls this often.
    static constexpr int unwakeablePollMs = 20;

    // Lives on the constructing thread, whose event loop runs the calls.
    explicit ThreadInbox(QObject* parent = nullptr);
    ~ThreadInbox() override; // calls not yet run are dropped
    ThreadInbox(const ThreadInbox&) = delete;
    ThreadInbox& operator=(const ThreadInbox&) = delete;

    // The calling thread's inbox, made on first use. The main thread's lives as long as the
    // application object; another thread's as long as the process.
    static ThreadInbox* current();

    // Any thread. Calls run on the inbox's thread, in the order they were posted.
    void post(std::function<void()> call);

private:
    void deliver();

    std::mutex mutex_;
    std::deque<std::function<void()>> calls_;
    WakeDescriptor wake_;
    QSocketNotifier* notifier_ = nullptr;
    QTimer* poll_ = nullptr;
};

} // namespace sayloft
