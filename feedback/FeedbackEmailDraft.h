#pragma once
// The feedback e-mail as the review window fills it: the reviewed text, how it should have
// looked, what went wrong, the application, the version facts and the cleanup level. Builds
// the e-mail's body and subject. Plain value; pure functions, any thread.
#include <QString>

#include <optional>

namespace sayloft {

struct FeedbackEmailDraft {
    QString reviewedText;
    QString intendedText;
    QString note;
    QString destinationApp;
    QString appVersion;
    QString build;
    QString osVersion;
    std::optional<QString> cleanup;

    bool operator==(const FeedbackEmailDraft&) const = default;

    // The body, its parts joined by one blank line; `greetingName` is the support contact's first name.
    QString body(bool includesRecording, const QString& greetingName) const;
    QString subject() const;
    // "Off", "Tidy", "Format" or "Not recorded", from the stored cleanup level.
    static QString modeLabel(const std::optional<QString>& cleanup);
};

} // namespace sayloft
