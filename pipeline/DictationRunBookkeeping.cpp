// Run bookkeeping: the 18-second watchdog that abandons a stuck run, the active-run test and
// the last step of every run.
#include "pipeline/DictationController.h"

#include "feedback/FeedbackAudioStore.h"
#include "platform/base/Log.h"

#include <cmath>

namespace sayloft {

QCoro::Task<void> DictationController::pipelineWatchdogTask(int run, CancelToken token, double seconds)
{
    std::weak_ptr<bool> alive = alive_;
    co_await sleepFor(seconds);
    if (alive.expired())
        co_return;
    if (!inflightRuns_.contains(run) || cancelledRuns_.contains(run))
        co_return;
    // Stalled. No suspension from here on, so nobody sees a half-done reset.
    applog::error("pipeline watchdog fired after " + std::to_string(static_cast<int64_t>(seconds))
        + "s \u2014 force-reset (run " + std::to_string(run) + ")");
    record(SupportDiagnostics::Event::pipelineStalled, run, static_cast<int64_t>(std::llround(seconds * 1000)));
    cancelledRuns_.insert(run); // marked before the cancellation is signalled
    token.cancel();
    inflightRuns_.erase(run);
    consumeDeferredBegin();
    setProcessing(!inflightRuns_.empty());
    if (inflightRuns_.empty() && !status_.is(DictationStatus::Kind::recording))
        flash(DictationTexts::stuck, 2.2);
}

bool DictationController::isRunActive(int run, const CancelToken& token) const
{
    return inflightRuns_.contains(run) && !cancelledRuns_.contains(run) && !token.isCancelled();
}

void DictationController::finishRun(uint64_t feedbackGeneration, int run)
{
    services_.feedback->forget(feedbackGeneration);
    inflightRuns_.erase(run);
    cancelledRuns_.erase(run);
    setProcessing(!inflightRuns_.empty());
}

} // namespace sayloft
