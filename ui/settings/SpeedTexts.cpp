/*
 * Turns speed and timing figures into display texts without keeping any state. Whole numbers made
 * from doubles go through roundedHalfAway(), so halves and unusable values are treated alike.
 */
#include "ui/settings/SpeedTexts.h"

#include <cmath>

namespace sayloft::SpeedTexts {

int64_t roundedHalfAway(double value)
{
    const double rounded = std::round(value); // std::round rounds halves away from zero
    // Converting a double outside the int64_t range is undefined, and that range ends near
    // 9.22e18, so the limit sits just below it.
    if (!std::isfinite(rounded) || rounded >= 9.2e18 || rounded <= -9.2e18)
        return 0;
    return static_cast<int64_t>(rounded);
}

QString typingBenchmarkText(double wordsPerMinute)
{
    return QStringLiteral("Average typing benchmark: %1 WPM").arg(roundedHalfAway(wordsPerMinute));
}

QString latencyPhrase(double seconds)
{
    if (seconds < 0.25)
        return QStringLiteral("less than a quarter of a second");
    if (seconds < 1.0 / 3.0)
        return QStringLiteral("less than a third of a second");
    if (seconds < 0.5)
        return QStringLiteral("less than half a second");
    if (seconds < 1.0)
        return QStringLiteral("less than a second");
    if (seconds < 1.5)
        return QStringLiteral("about a second");
    if (seconds < 2.5)
        return QStringLiteral("about 2 seconds");
    // Reached from 2.5 upward, which rounds to 3. NaN also lands here, since it fails every
    // comparison above; it rounds to 0 and the minimum turns it into 3.
    const int64_t n = roundedHalfAway(seconds);
    return QStringLiteral("about %1 seconds").arg(n < 3 ? 3 : n);
}

QString exactLatencyText(double seconds)
{
    return QStringLiteral("Exact average: %1 ms").arg(roundedHalfAway(seconds * 1000.0));
}

QString dictationCountText(int64_t count)
{
    if (count == 1)
        return QStringLiteral("1 dictation");
    return QStringLiteral("%1 dictations").arg(count);
}

QString timesFasterText(double timesFaster)
{
    // asprintf() writes a decimal point whatever the locale: 3.24 gives "3.2× as fast".
    return QString::asprintf("%.1f", timesFaster) + QString::fromUtf8("\u00D7 as fast");
}

} // namespace sayloft::SpeedTexts
