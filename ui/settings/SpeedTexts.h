#pragma once
// The texts of the Speed tab: the typing benchmark, the average time to paste in plain words
// or in exact milliseconds, and the count and speed figures. Pure functions; any thread.
#include <QString>

#include <cstdint>

namespace sayloft::SpeedTexts {

inline constexpr double typingBenchmarkWPM = 40;

// "Average typing benchmark: 40 WPM".
QString typingBenchmarkText(double wordsPerMinute);
// "less than half a second", "about 2 seconds", ... by strict comparison at each bound.
QString latencyPhrase(double seconds);
// "Exact average: 457 ms".
QString exactLatencyText(double seconds);
// "1 dictation", "12 dictations".
QString dictationCountText(int64_t count);
// "3.2× as fast".
QString timesFasterText(double timesFaster);
// Halves away from zero; values that are not finite or do not fit give 0.
int64_t roundedHalfAway(double value);

} // namespace sayloft::SpeedTexts
