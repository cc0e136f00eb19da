#include "platform/base/Clock.h"

#include <QObject>
#include <QSocketNotifier>

#include <cerrno>
#include <cmath>
#include <ctime>
#include <sys/timerfd.h>
#include <unistd.h>

namespace sayloft {
namespace {

double readClock(clockid_t id)
{
    timespec ts {};
    clock_gettime(id, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

// A timerfd on CLOCK_BOOTTIME watched by the calling thread's event loop, so a wait
// keeps counting while the machine sleeps.
class BootTimeTimer final : public TimerHandle, public std::enable_shared_from_this<BootTimeTimer> {
public:
    BootTimeTimer(double seconds, std::function<void()> fn) : fn_(std::move(fn))
    {
        fd_ = timerfd_create(CLOCK_BOOTTIME, TFD_NONBLOCK | TFD_CLOEXEC);
        if (fd_ < 0)
            fd_ = timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
        const double delay = std::isfinite(seconds) && seconds > 0 ? seconds : 0.0;
        itimerspec spec {};
        const double whole = std::floor(delay);
        spec.it_value.tv_sec = static_cast<time_t>(std::min(whole, 1e9));
        spec.it_value.tv_nsec = static_cast<long>((delay - whole) * 1e9);
        if (spec.it_value.tv_sec == 0 && spec.it_value.tv_nsec == 0)
            spec.it_value.tv_nsec = 1; // zero would disarm the timer
        timerfd_settime(fd_, 0, &spec, nullptr);
        notifier_ = std::make_unique<QSocketNotifier>(fd_, QSocketNotifier::Read);
    }

    void arm()
    {
        // The notifier holds the only strong reference until the timer fires or is cancelled.
        self_ = shared_from_this();
        QObject::connect(notifier_.get(), &QSocketNotifier::activated, notifier_.get(), [this] { fire(); });
    }

    ~BootTimeTimer() override
    {
        notifier_.reset();
        if (fd_ >= 0)
            ::close(fd_);
    }

    void cancel() override
    {
        if (!active_)
            return;
        active_ = false;
        notifier_->setEnabled(false);
        fn_ = nullptr;
        release();
    }

    bool isActive() const override { return active_; }

private:
    void fire()
    {
        uint64_t expirations = 0;
        if (::read(fd_, &expirations, sizeof expirations) < 0 && errno == EAGAIN)
            return;
        if (!active_)
            return;
        active_ = false;
        notifier_->setEnabled(false);
        auto fn = std::move(fn_);
        release();
        if (fn)
            fn();
    }

    void release()
    {
        // Drop the self reference from the event loop: we may be inside the notifier's signal.
        if (!self_)
            return;
        auto* holder = new QObject;
        QObject::connect(holder, &QObject::destroyed, [self = std::move(self_)] {});
        holder->deleteLater();
    }

    int fd_ = -1;
    bool active_ = true;
    std::function<void()> fn_;
    std::unique_ptr<QSocketNotifier> notifier_;
    std::shared_ptr<BootTimeTimer> self_;
};

class SystemClock final : public Clock {
public:
    double uptime() const override { return readClock(CLOCK_MONOTONIC); }
    double continuous() const override { return readClock(CLOCK_BOOTTIME); }
    double now() const override { return readClock(CLOCK_REALTIME); }
    std::shared_ptr<TimerHandle> schedule(double seconds, std::function<void()> fn) override
    {
        auto timer = std::make_shared<BootTimeTimer>(seconds, std::move(fn));
        timer->arm();
        return timer;
    }
};

Clock* currentClock = nullptr;

} // namespace

Clock& systemClock()
{
    // Never destroyed: worker threads that outlive main (the support log's exit flush) still read it.
    static SystemClock* instance = new SystemClock;
    return *instance;
}

Clock& clock()
{
    return currentClock ? *currentClock : systemClock();
}

ScopedClockOverride::ScopedClockOverride(Clock& replacement) : previous_(currentClock)
{
    currentClock = &replacement;
}

ScopedClockOverride::~ScopedClockOverride()
{
    currentClock = previous_;
}

} // namespace sayloft
