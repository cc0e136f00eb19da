/*
 * Runs calls posted from any thread on the event loop of the inbox's thread. A post puts the call
 * in a mailbox shared by the inbox and its addresses, then signals the wake descriptor; the
 * notifier, or a pair of timers when there is no descriptor, leads to deliver(), which takes the
 * calls out in order. The mailbox's mutex guards the queue and the closed flag, and an address
 * keeps the mailbox alive after the inbox is gone.
 */
#include "platform/base/ThreadInbox.h"

#include "platform/base/LeftBehind.h"
#include "platform/base/WakeDescriptor.h"

#include <QCoreApplication>
#include <QPointer>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>

#include <deque>
#include <mutex>
#include <string>
#include <utility>

namespace sayloft {

struct InboxMailbox {
    std::mutex mutex;
    std::deque<std::function<void()>> calls;
    bool closed = false; // the inbox is gone
    WakeDescriptor wake { "thread hand-over",
        "a call waits up to " + std::to_string(WakeDescriptor::unwakeablePollMs) + " ms to run" };

    bool hasCalls()
    {
        std::lock_guard lock(mutex);
        return !calls.empty();
    }
};

bool InboxAddress::post(std::function<void()> call) const
{
    if (!mailbox_)
        return false;
    {
        // The closed flag is tested and the call queued under one lock, so no call can slip into
        // the queue after the destructor has emptied it.
        std::unique_lock lock(mailbox_->mutex);
        if (mailbox_->closed) {
            lock.unlock();
            leftBehind::keep(std::move(call));
            return false;
        }
        mailbox_->calls.push_back(std::move(call));
    }
    mailbox_->wake.signal();
    return true;
}

ThreadInbox::ThreadInbox(QObject* parent) : QObject(parent), mailbox_(std::make_shared<InboxMailbox>())
{
    if (mailbox_->wake.valid()) {
        notifier_ = new QSocketNotifier(mailbox_->wake.fd(), QSocketNotifier::Read, this);
        connect(notifier_, &QSocketNotifier::activated, this, [this] { deliver(); });
        return;
    }
    nudge_ = new QTimer(this);
    nudge_->setSingleShot(true);
    connect(nudge_, &QTimer::timeout, this, [this] { deliver(); });
    poll_ = new QTimer(this);
    connect(poll_, &QTimer::timeout, this, [this] {
        if (mailbox_->hasCalls())
            wakeAgain();
    });
    poll_->start(WakeDescriptor::unwakeablePollMs);
}

ThreadInbox::~ThreadInbox()
{
    // Deleted by hand because members are destroyed before QObject deletes its children: the
    // mailbox could otherwise close the descriptor while the notifier still watches it.
    delete notifier_;
    std::deque<std::function<void()>> unrun;
    {
        std::lock_guard lock(mailbox_->mutex);
        mailbox_->closed = true;
        unrun.swap(mailbox_->calls);
    }
    for (auto& call : unrun)
        leftBehind::keep(std::move(call));
}

ThreadInbox* ThreadInbox::current()
{
    // The pointer turns null when the application object deletes the main thread's inbox, so a
    // later call makes a new one instead of using a dead one.
    thread_local QPointer<ThreadInbox> inbox;
    if (!inbox) {
        auto* app = QCoreApplication::instance();
        const bool mainThread = app && QThread::currentThread() == app->thread();
        inbox = new ThreadInbox(mainThread ? app : nullptr);
    }
    return inbox;
}

void ThreadInbox::post(std::function<void()> call) const
{
    address().post(std::move(call));
}

void ThreadInbox::wakeAgain()
{
    if (notifier_)
        mailbox_->wake.signal();
    else
        nudge_->start(0); // a fresh registration, which may fire inside the slot under way
}

void ThreadInbox::deliver()
{
    // Cleared before the calls are counted: a post landing in between is counted and leaves a wake
    // set, at worst for an empty delivery. The other way round, the wake of an uncounted call
    // could be wiped and the call left waiting.
    mailbox_->wake.clear();
    std::size_t waiting = 0;
    {
        std::lock_guard lock(mailbox_->mutex);
        waiting = mailbox_->calls.size();
    }
    // One at a time, the wake kept set while calls remain, so that a call running a loop of its
    // own (a dialog's) lets that loop run the rest. Calls posted meanwhile wait for the next wake:
    // one delivery never starves the loop.
    QPointer<ThreadInbox> self(this);
    // A call may delete this inbox; self is then null and the loop stops before it touches a
    // member again.
    for (; waiting > 0 && self; --waiting) {
        std::function<void()> call;
        bool more = false;
        {
            std::lock_guard lock(mailbox_->mutex);
            // A loop run inside an earlier call may already have taken the rest, so the count can
            // be too high.
            if (mailbox_->calls.empty())
                return;
            call = std::move(mailbox_->calls.front());
            mailbox_->calls.pop_front();
            more = !mailbox_->calls.empty();
        }
        if (more)
            wakeAgain();
        // Run without the lock, so the call may itself post to this inbox.
        call();
    }
}

} // namespace sayloft
