/*
 * A timer on a separate thread drives the probe, whose findings become log entries. When the probe
 * asks for a ping, it is posted to the watched object's thread, which posts an answer back to the
 * worker, so the wait covers whatever kept that event loop busy. Timer, probe and generation need
 * no lock because calls into the worker are posted to its own thread.
 */
#include "services/support/SupportMainResponse.h"

#include "services/support/SupportDiagnostics.h"
#include "services/support/SupportMainResponseProbe.h"

#include <QTimer>

#include <ctime>

namespace sayloft {

namespace {

double monotonicUptime()
{
    // A monotonic reading keeps a change of the wall clock from looking like a delay or gap; 12 s
    // and 500000000 ns give 12.5.
    timespec ts {};
    ::clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

} // namespace

// Lives on the monitor's thread; the probe, the timer and the generation are touched only there.
class SupportMainResponse::Worker : public QObject {
public:
    Worker(SupportDiagnostics& log, QObject* mainContext, std::function<double()> uptime)
        : log_(log), mainContext_(mainContext), uptime_(std::move(uptime))
    {
    }

    void start()
    {
        if (timer_)
            return;
        ++generation_;
        // Created here, not in the constructor, because a QTimer must be started and stopped on
        // the thread it belongs to.
        timer_ = new QTimer(this);
        timer_->setTimerType(Qt::CoarseTimer); // lets the system coalesce the wake-ups
        timer_->setInterval(tickMilliseconds);
        QObject::connect(timer_, &QTimer::timeout, this, [this] { tick(); });
        timer_->start();
    }

    void stop()
    {
        delete timer_;
        timer_ = nullptr;
    }

private:
    void tick()
    {
        if (!timer_)
            return;
        const auto result = probe_.tick(uptime_());
        if (result.gapMilliseconds)
            log_.record(SupportDiagnostics::Event::monitorGap, std::nullopt, *result.gapMilliseconds);
        if (result.delayMilliseconds)
            log_.record(SupportDiagnostics::Event::mainResponseDelayed, std::nullopt, *result.delayMilliseconds);
        if (result.sendPing && mainContext_) {
            QPointer<Worker> self = this;
            const int generation = generation_;
            // Queued, so the ping waits its turn behind the main thread's pending events; that
            // wait is what gets measured.
            QMetaObject::invokeMethod(mainContext_.data(), [self, generation] {
                // On the main thread: only hand the answer back.
                if (self)
                    QMetaObject::invokeMethod(self.data(), [self, generation] {
                        if (self)
                            self->answer(generation);
                    }, Qt::QueuedConnection);
            }, Qt::QueuedConnection);
        }
    }

    void answer(int generation)
    {
        // Drops an answer that arrives after stop() or belongs to a ping from an earlier start.
        if (!timer_ || generation != generation_)
            return;
        if (const auto waited = probe_.pong(uptime_()))
            log_.record(SupportDiagnostics::Event::mainResponseRecovered, std::nullopt, *waited);
    }

    SupportDiagnostics& log_;
    QPointer<QObject> mainContext_;
    std::function<double()> uptime_;
    QTimer* timer_ = nullptr;
    SupportMainResponseProbe probe_;
    int generation_ = 0;
};

SupportMainResponse::SupportMainResponse(SupportDiagnostics& log, QObject* mainContext, std::function<double()> uptime)
    : worker_(new Worker(log, mainContext, uptime ? std::move(uptime) : std::function<double()>(monotonicUptime)))
{
    thread_.setObjectName(QStringLiteral("com.sayloft.main-response"));
    worker_->moveToThread(&thread_);
}

SupportMainResponse::~SupportMainResponse()
{
    if (thread_.isRunning()) {
        // Blocks until the timer is deleted on its own thread, which must happen while that
        // thread's event loop still runs. Destroying this object from the monitor's thread would
        // deadlock here.
        QMetaObject::invokeMethod(worker_, [worker = worker_] { worker->stop(); }, Qt::BlockingQueuedConnection);
        thread_.quit();
        thread_.wait();
    }
    // The thread has ended and the worker's pings check it through a guarded pointer on this thread.
    delete worker_;
}

void SupportMainResponse::start()
{
    if (!thread_.isRunning())
        thread_.start();
    QMetaObject::invokeMethod(worker_, [worker = worker_] { worker->start(); }, Qt::QueuedConnection);
}

} // namespace sayloft
