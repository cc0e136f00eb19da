#include "platform/base/ThreadInbox.h"

#include "platform/base/Log.h"

#include <QCoreApplication>
#include <QPointer>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>

#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>

namespace sayloft {

ThreadInbox::ThreadInbox(QObject* parent) : QObject(parent), wakeFd_(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC))
{
    if (wakeFd_ >= 0) {
        notifier_ = new QSocketNotifier(wakeFd_, QSocketNotifier::Read, this);
        connect(notifier_, &QSocketNotifier::activated, this, [this] { deliver(); });
        return;
    }
    applog::error(std::string("thread hand-over: no wake descriptor (") + std::strerror(errno) + "); a call waits up to "
        + std::to_string(unwakeablePollMs) + " ms to run");
    poll_ = new QTimer(this);
    connect(poll_, &QTimer::timeout, this, [this] { deliver(); });
    poll_->start(unwakeablePollMs);
}

ThreadInbox::~ThreadInbox()
{
    delete notifier_; // before its descriptor closes
    if (wakeFd_ >= 0)
        ::close(wakeFd_);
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
    wake();
}

void ThreadInbox::wake()
{
    if (wakeFd_ >= 0) {
        const uint64_t one = 1;
        [[maybe_unused]] const auto written = ::write(wakeFd_, &one, sizeof one);
    }
}

void ThreadInbox::deliver()
{
    if (wakeFd_ >= 0) {
        uint64_t count = 0;
        [[maybe_unused]] const auto read = ::read(wakeFd_, &count, sizeof count);
    }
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
            wake();
        call();
    }
}

} // namespace sayloft
