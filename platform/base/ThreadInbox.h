#pragma once
// Calls handed to one thread's event loop from any thread.
#include "platform/base/InboxAddress.h"

#include <QObject>

#include <functional>
#include <memory>

class QSocketNotifier;
class QTimer;

namespace sayloft {

// The calls wait in a queue under a std::mutex, and an eventfd that the thread's loop watches
// wakes it. Qt's own posting (QMetaObject::invokeMethod) frees the posted event under locks that
// ThreadSanitizer cannot see, so each hand-over through it would read as a race; this one is
// ordered by a lock every sanitizer sees.
class ThreadInbox : public QObject {
public:
    // Lives on the constructing thread, whose event loop runs the calls.
    explicit ThreadInbox(QObject* parent = nullptr);
    ~ThreadInbox() override; // calls not yet run are left behind unrun, and so is every later post
    ThreadInbox(const ThreadInbox&) = delete;
    ThreadInbox& operator=(const ThreadInbox&) = delete;

    // The calling thread's inbox, made on first use. The main thread's lives as long as the
    // application object; another thread's as long as the process.
    static ThreadInbox* current();

    // Any thread. Calls run on the inbox's thread, in the order they were posted.
    void post(std::function<void()> call) const;
    // An address that stays safe to post to after the inbox is gone.
    InboxAddress address() const { return InboxAddress(mailbox_); }

private:
    void deliver();
    void wakeAgain();

    std::shared_ptr<InboxMailbox> mailbox_;
    QSocketNotifier* notifier_ = nullptr;
    // Without a wake descriptor: the poll notices posts from other threads, and the nudge, a
    // timer of its own restarted for every call that remains, lets a loop run inside a call (a
    // dialog's) run the calls behind it, since no timer fires again inside its own slot.
    QTimer* poll_ = nullptr;
    QTimer* nudge_ = nullptr;
};

} // namespace sayloft
