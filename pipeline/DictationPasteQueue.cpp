/*
 * Lets one coroutine insert for every queued run. The first caller to find draining_ false empties
 * the queue, including entries added during its pauses, and returns only then, even if its own
 * text went in first. Other callers poll outcomes_ for their run's result.
 */
#include "pipeline/DictationPasteQueue.h"

#include "platform/base/Async.h"

namespace sayloft {

DictationPasteQueue::DictationPasteQueue(InsertText insert, const DictationRunTracker& runs, QueuedRecorder recordQueued)
    : insert_(std::move(insert)), runs_(runs), recordQueued_(std::move(recordQueued))
{
}

QCoro::Task<std::optional<DictationPasteQueue::Outcome>> DictationPasteQueue::enqueue(int run, QString payload, bool autoPaste)
{
    if (recordQueued_)
        recordQueued_(run);
    queue_.push_back({ run, std::move(payload), autoPaste });
    co_return co_await drain(run);
}

// The outer optional is empty while the entry is unhandled; an empty inner one means it was
// skipped as abandoned.
std::optional<std::optional<DictationPasteQueue::Outcome>> DictationPasteQueue::takeOutcome(int run)
{
    auto it = outcomes_.find(run);
    if (it == outcomes_.end())
        return std::nullopt;
    const std::optional<Outcome> outcome = it->second;
    outcomes_.erase(it);
    return outcome;
}

QCoro::Task<std::optional<DictationPasteQueue::Outcome>> DictationPasteQueue::drain(int run)
{
    if (draining_) {
        // Another run's call is draining: wait for this run's outcome. The real outcome is
        // looked at before the abandonment mark, so an inserted text is reported as it was.
        for (;;) {
            if (auto outcome = takeOutcome(run))
                co_return *outcome;
            co_await sleepFor(0.02);
            if (auto outcome = takeOutcome(run))
                co_return *outcome;
            if (runs_.isAbandoned(run))
                co_return std::nullopt;
        }
    }

    draining_ = true;
    while (!queue_.empty()) {
        // Copied before the erase, which would shift the next entry under a reference.
        const Entry entry = queue_.front();
        queue_.erase(queue_.begin());
        if (runs_.isAbandoned(entry.run)) {
            outcomes_[entry.run] = std::nullopt; // never inserted
            continue;
        }
        const Outcome outcome = insert_(entry.payload, entry.autoPaste, entry.run);
        lastInserted_ = outcome;
        if (onInserted)
            onInserted(outcome);
        outcomes_[entry.run] = outcome;
        // Three entries waiting together get two pauses of 0.12 s, with none after the last.
        if (!queue_.empty())
            co_await sleepFor(0.12);
    }
    std::optional<Outcome> result;
    if (auto outcome = takeOutcome(run))
        result = *outcome;
    else
        result = lastInserted_.value_or(Outcome::copiedToClipboard);
    // No co_await lies between the final empty check and this reset, so no run can queue behind a
    // drainer that has stopped looking.
    draining_ = false;
    co_return result;
}

} // namespace sayloft
