#pragma once
// How the accuracy self-test turns counts into what the window shows: the accuracy of a stored
// result or a whole test, its band (strong, worth reviewing, needs work), the percent text, and
// the runs of the word-by-word comparison. Pure functions; any thread.
#include "services/accuracy/AccuracyStudySession.h"
#include "text/WordErrorRate.h"

#include <QString>

#include <optional>
#include <vector>

namespace sayloft::AccuracyScoring {

enum class Band { strong, worthReviewing, needsWork };

// 0.95 and above strong, 0.85 and above worth reviewing, anything lower (negative too) needs work.
Band bandOf(double accuracy);
// 1 - errors / reference words, not clamped; with no reference words 1 without errors, else 0.
double accuracyOf(const AccuracyStoredResult& result);
// The whole percentage shown for a stored result: never below 0.
int percentOf(const AccuracyStoredResult& result);
// round(fraction × 100), halves away from zero, then "%": 0.875 gives "88%".
QString percentString(double fraction);

// Accuracy over results weighted by reference words, 0 … 1 (0 without reference words).
double pooledAccuracy(const std::vector<const AccuracyStoredResult*>& results);

// One run of the comparison: its mark and word, coloured by the op.
struct ComparisonRun {
    WER::Op op = WER::Op::hit;
    QString text; // mark, word and one space: "✓the "
};
std::vector<ComparisonRun> comparisonRuns(const WER::Result& result);

} // namespace sayloft::AccuracyScoring
