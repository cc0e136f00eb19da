#include "platform/base/ThreadInbox.h"

#include <QCoreApplication>
#include <QPointer>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>

#include <string>
#include <utility>

namespace sayloft {

ThreadInbox::ThreadInbox(QObject* parent)
    : QObject(parent),
      wake_("thread hand-over", "a call waits up to " + std::to_string(unwakeablePollMs) + " ms to run")
{
    if (wake_.valid()) {
        notifier_ = new QSocketNotifier(wake_.fd(), QSocketNotifier::Read, this);
        connect(notifier_, &QSocketNotifier::activated, this, [this] { deliver(); });
        return;
    }
    poll_ = new QTimer(this);
    connect(poll_, &QTimer::timeout, this, [this] { deliver(); });
    poll_->start(unwakeablePollMs);
}

ThreadInbox::~ThreadInbox()
{
    delete notifier_; // before its descriptor closes
}

ThreadInbox* ThreadInbox::current()
{
    thread_local QPointer<ThreadInbox> inbox;
    if (!inbox) {
        auto* app = QCoreApplication::instance();
        const bool mainThread = app && QThread::currentThread() == app->thread();
        inbox = new ThreadInbox(mainThread ? app : nullptr);
    }
    return inbox;
}

void ThreadInbox::post(std::function<void()> call)
{
    {
        std::lock_guard lock(mutex_);
        calls_.push_back(std::move(call));
    }
    wake_.signal();
}

void ThreadInbox::deliver()
{
    wake_.clear();
    std::size_t waiting = 0;
    {
        std::lock_guard lock(mutex_);
        waiting = calls_.size();
    }
    // One at a time, the wake kept set while calls remain, so that a call running a loop of its
    // own (a dialog's) lets that loop run the rest. Calls posted meanwhile wait for the next wake:
    // one delivery never starves the loop.
    for (; waiting > 0; --waiting) {
        std::function<void()> call;
        bool more = false;
        {
            std::lock_guard lock(mutex_);
            if (calls_.empty())
                return;
            call = std::move(calls_.front());
            calls_.pop_front();
            more = !calls_.empty();
        }
        if (more)
            wake_.signal();
        call();
    }
}

} // namespace sayloft
