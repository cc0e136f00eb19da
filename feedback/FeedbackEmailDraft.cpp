/*
 * Turns the draft's fields into the subject and plain-text body of the e-mail, leaving the draft
 * unchanged. `body` gathers its paragraphs in a list and joins them last, so an optional part that
 * is skipped leaves no gap, and it takes the wording for the cleanup level from `modeLabel`.
 */
#include "feedback/FeedbackEmailDraft.h"

#include <QStringList>

namespace sayloft {

namespace {

// Emptiness is judged on the trimmed text; what goes into the body is the text as typed.
bool blank(const QString& text) { return text.trimmed().isEmpty(); }

} // namespace

// Matching is exact and case-sensitive, so "Light" gives "Not recorded", just like a missing or
// unknown level. Two stored levels, "format" and "medium", share one label.
QString FeedbackEmailDraft::modeLabel(const std::optional<QString>& cleanup)
{
    if (!cleanup)
        return QStringLiteral("Not recorded");
    if (*cleanup == QLatin1String("none"))
        return QStringLiteral("Off");
    if (*cleanup == QLatin1String("light"))
        return QStringLiteral("Tidy");
    if (*cleanup == QLatin1String("format") || *cleanup == QLatin1String("medium"))
        return QStringLiteral("Format");
    return QStringLiteral("Not recorded");
}

QString FeedbackEmailDraft::body(bool includesRecording, const QString& greetingName) const
{
    QStringList parts;
    parts << QStringLiteral("Hi ") + greetingName + QStringLiteral(",");
    parts << QStringLiteral("I'm sharing this example to help improve Sayloft.");
    parts << QStringLiteral("What appeared (reviewed by me):\n\n") + reviewedText;
    if (!blank(intendedText))
        parts << QStringLiteral("How I wanted it to look:\n\n") + intendedText;
    if (!blank(note))
        parts << QStringLiteral("What went wrong:\n\n") + note;
    if (!blank(destinationApp))
        parts << QStringLiteral("App I was writing in: ") + destinationApp;
    // One part with single line breaks, which keeps these three lines together; version 1.2 with
    // build 34 starts it as "Sayloft: 1.2 (34)".
    parts << QStringLiteral("Sayloft: ") + appVersion + QStringLiteral(" (") + build + QStringLiteral(")\n")
            + QStringLiteral("Your desktop: ") + osVersion + QStringLiteral("\nMode: ") + modeLabel(cleanup);
    parts << (includesRecording
            ? QStringLiteral("I chose to include the attached recording. Editing the text above did not change that recording.")
            : QStringLiteral("No recording included."));
    return parts.join(QStringLiteral("\n\n"));
}

QString FeedbackEmailDraft::subject() const
{
    return QStringLiteral("Sayloft feedback, v") + appVersion + QStringLiteral(" (") + build + QStringLiteral(")");
}

} // namespace sayloft
