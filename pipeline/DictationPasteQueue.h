#pragma once
// The paste queue: insertions of concurrent runs, one after another in the order they were
// queued, with a short pause between two of them, and each run's own outcome. A run abandoned
// by the watchdog is never reported as copied: its real outcome, when it was inserted, is
// looked at before the abandonment mark, and an entry abandoned before its turn is never
// inserted and gets no outcome. Main thread only.
#include "pipeline/DictationRunTracker.h"
#include "pipeline/TextInserter.h"

#include <QCoroTask>
#include <QString>

#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace sayloft {

class DictationPasteQueue {
public:
    using Outcome = TextInserter::Outcome;
    using InsertText = std::function<Outcome(const QString& text, bool allowPaste, std::optional<int> run)>;
    // Told when a run's text joins the queue.
    using QueuedRecorder = std::function<void(int run)>;

    // `runs` tells which runs were abandoned; it outlives the queue.
    DictationPasteQueue(InsertText insert, const DictationRunTracker& runs, QueuedRecorder recordQueued);
    DictationPasteQueue(const DictationPasteQueue&) = delete;
    DictationPasteQueue& operator=(const DictationPasteQueue&) = delete;

    // Called right after each insertion with its outcome.
    std::function<void(Outcome)> onInserted;

    // Queues the run's text and waits for its turn. The run's outcome; none when the run was
    // abandoned and its text never inserted.
    QCoro::Task<std::optional<Outcome>> enqueue(int run, QString payload, bool autoPaste);

private:
    struct Entry {
        int run;
        QString payload;
        bool autoPaste;
    };

    QCoro::Task<std::optional<Outcome>> drain(int run);
    // The run's outcome once its entry has been handled, taken out of the table.
    std::optional<std::optional<Outcome>> takeOutcome(int run);

    InsertText insert_;
    const DictationRunTracker& runs_;
    QueuedRecorder recordQueued_;
    std::vector<Entry> queue_;
    std::map<int, std::optional<Outcome>> outcomes_;
    std::optional<Outcome> lastInserted_;
    bool draining_ = false;
};

} // namespace sayloft
