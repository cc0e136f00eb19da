#pragma once
// The plain-text results report of the accuracy self-test and its "mailto" link: scores only,
// no audio and no transcript. Pure functions over a session; any thread.
#include "services/accuracy/AccuracyStudySession.h"

#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

namespace sayloft::AccuracyLabReport {

struct Facts {
    const AccuracyStudySession* session = nullptr; // none before a test starts
    int phraseCount = 0;                           // phrases of the current test
    QString shortVersion;
    QString build;
};

// Over every stored result of the session; 0 without one.
double overallAccuracy(const AccuracyStudySession* session);
// Over the results of one category; none when the category has none.
std::optional<double> categoryBreakdown(const AccuracyStudySession* session, const QString& category);

// "thursday → misheard or missed" for each missed scripted word, in test order.
QStringList missedWordLines(const AccuracyStudySession* session);
QString emailSubject(const Facts& facts);
QString emailBody(const Facts& facts);
// mailto:<address>?subject=…&body=… with every reserved or non-ASCII character escaped;
// none when no valid link can be formed.
std::optional<QUrl> emailURL(const Facts& facts, const QString& supportAddress);

} // namespace sayloft::AccuracyLabReport
