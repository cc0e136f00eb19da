#pragma once
// Watches whether the main thread answers within a few seconds and notes what it sees in the
// support event log: mainResponseDelayed (a ping unanswered for 5 s), mainResponseRecovered
// (the answer to such a ping) and monitorGap (the monitor's own 2-second tick held up for more
// than 8 s). Runs on its own thread ("com.sayloft.main-response") with CLOCK_MONOTONIC uptime;
// the main thread only forwards one small ping at a time. Construct, start and destroy on the
// main thread; the destructor stops the thread (bounded by one tick's work).
#include <QObject>
#include <QPointer>
#include <QThread>

#include <functional>

namespace sayloft {

class SupportDiagnostics;

class SupportMainResponse {
public:
    static constexpr int tickMilliseconds = 2000;

    // `mainContext` lives on the thread being watched; `uptime` reads seconds of uptime
    // (CLOCK_MONOTONIC unless given) and is called on the monitor's thread.
    SupportMainResponse(SupportDiagnostics& log, QObject* mainContext, std::function<double()> uptime = {});
    ~SupportMainResponse();
    SupportMainResponse(const SupportMainResponse&) = delete;
    SupportMainResponse& operator=(const SupportMainResponse&) = delete;

    // Starts the timer; later calls do nothing.
    void start();

private:
    class Worker;
    QThread thread_;
    Worker* worker_ = nullptr;
};

} // namespace sayloft
