/*
 * Turns the word counts of test results into fractions, percentages and bands, and a word
 * alignment into marked text runs. The functions share no state. percentOf builds on accuracyOf,
 * while pooledAccuracy sums the raw counts itself.
 */
#include "ui/accuracylab/AccuracyScoring.h"

#include "platform/base/Utf16.h"

#include <cmath>

namespace sayloft::AccuracyScoring {

Band bandOf(double accuracy)
{
    // Bands compare the unrounded fraction: 0.949 is worthReviewing although percentString prints
    // it as 95%.
    if (accuracy >= 0.95)
        return Band::strong;
    if (accuracy >= 0.85)
        return Band::worthReviewing;
    return Band::needsWork;
}

double accuracyOf(const AccuracyStoredResult& result)
{
    // Insertions count as errors but add no reference words, so the result can be negative: 5
    // errors over 4 words give -0.25, which percentOf shows as 0.
    const int errors = result.substitutions + result.deletions + result.insertions;
    if (result.referenceWords >= 1)
        return 1.0 - static_cast<double>(errors) / result.referenceWords;
    return errors == 0 ? 1.0 : 0.0;
}

int percentOf(const AccuracyStoredResult& result)
{
    return static_cast<int>(std::lround(std::max(accuracyOf(result), 0.0) * 100.0));
}

QString percentString(double fraction)
{
    const double scaled = fraction * 100.0;
    // A value that is not finite or does not fit gives 0 rather than undefined behaviour.
    const long long whole = std::isfinite(scaled) && std::fabs(scaled) < 1e15 ? std::llround(scaled) : 0;
    return QString::number(whole) + QLatin1Char('%');
}

double pooledAccuracy(const std::vector<const AccuracyStoredResult*>& results)
{
    // Counts are summed before dividing, so long texts weigh more: 1 error in 10 words and 0 in 90
    // give 0.99, not the mean of 0.9 and 1.0.
    long long words = 0;
    long long errors = 0;
    for (const AccuracyStoredResult* result : results) {
        words += result->referenceWords;
        errors += result->substitutions + result->deletions + result->insertions;
    }
    if (words < 1)
        return 0;
    return std::max(0.0, 1.0 - static_cast<double>(errors) / static_cast<double>(words));
}

std::vector<ComparisonRun> comparisonRuns(const WER::Result& result)
{
    std::vector<ComparisonRun> runs;
    runs.reserve(result.tokens.size());
    for (const WER::Token& token : result.tokens) {
        QString mark;
        std::u16string word;
        switch (token.op) {
        case WER::Op::hit: mark = QStringLiteral("\u2713"); word = token.hyp.value_or(u""); break;
        case WER::Op::substitution: mark = QStringLiteral("~"); word = token.hyp.value_or(u""); break;
        // A deleted word exists only in the reference, so it is taken from there; the other
        // operations show the hypothesis word.
        case WER::Op::deletion: mark = QStringLiteral("\u2212"); word = token.ref.value_or(u""); break;
        case WER::Op::insertion: mark = QStringLiteral("+"); word = token.hyp.value_or(u""); break;
        }
        runs.push_back({token.op, mark + toQString(word) + QLatin1Char(' ')});
    }
    return runs;
}

} // namespace sayloft::AccuracyScoring
