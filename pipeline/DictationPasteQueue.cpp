// The paste queue: insertions of concurrent runs, one after another in the order they were
// queued, with a short pause between two of them. A run abandoned by the watchdog whose text
// was never inserted gets no outcome, so it is never reported as copied.
#include "pipeline/DictationController.h"

namespace sayloft {

QCoro::Task<std::optional<DictationController::Outcome>> DictationController::enqueuePaste(
    int run, QString payload, bool autoPaste)
{
    record(SupportDiagnostics::Event::pasteQueued, run);
    pasteQueue_.push_back({ run, std::move(payload), autoPaste });
    co_return co_await drainPasteQueue(run);
}

QCoro::Task<std::optional<DictationController::Outcome>> DictationController::drainPasteQueue(int run)
{
    auto takeOutcome = [this, run]() -> std::optional<std::optional<Outcome>> {
        auto it = pasteOutcomes_.find(run);
        if (it == pasteOutcomes_.end())
            return std::nullopt;
        const std::optional<Outcome> outcome = it->second;
        pasteOutcomes_.erase(it);
        return outcome;
    };

    if (drainingPaste_) {
        // Another run's call is draining: wait for this run's outcome. The real outcome is
        // looked at before the abandonment mark, so an inserted text is reported as it was.
        for (;;) {
            if (auto outcome = takeOutcome())
                co_return *outcome;
            co_await sleepFor(0.02);
            if (auto outcome = takeOutcome())
                co_return *outcome;
            if (cancelledRuns_.contains(run))
                co_return std::nullopt;
        }
    }

    drainingPaste_ = true;
    while (!pasteQueue_.empty()) {
        const PasteEntry entry = pasteQueue_.front();
        pasteQueue_.erase(pasteQueue_.begin());
        if (cancelledRuns_.contains(entry.run)) {
            pasteOutcomes_[entry.run] = std::nullopt; // never inserted
            continue;
        }
        const Outcome outcome = services_.insertText(entry.payload, entry.autoPaste, entry.run);
        setLastOutcome(outcome);
        pasteOutcomes_[entry.run] = outcome;
        if (!pasteQueue_.empty())
            co_await sleepFor(0.12);
    }
    std::optional<Outcome> result;
    if (auto outcome = takeOutcome())
        result = *outcome;
    else
        result = lastOutcome_.value_or(Outcome::copiedToClipboard);
    drainingPaste_ = false;
    co_return result;
}

} // namespace sayloft
