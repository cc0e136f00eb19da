#pragma once
// Where the accuracy self-test keeps its session: the JSON bytes under "accuracyStudySessionV2"
// in the settings file. A stored value that does not decode is set aside under
// "accuracyStudySessionV2.unreadable" (and logged) before anything removes or replaces it.
// Main thread (the lab's model); every call may block briefly on the settings file.
#include "services/accuracy/AccuracyStudySession.h"

#include <optional>

namespace sayloft {

class SettingsFile;

class AccuracyStudySessionStore {
public:
    explicit AccuracyStudySessionStore(SettingsFile& defaults) : defaults_(defaults) {}

    // The stored session; none when nothing is stored or it does not decode (then set aside).
    std::optional<AccuracyStudySession> load();
    void save(const AccuracyStudySession& session);
    void remove();

private:
    SettingsFile& defaults_;
};

// The two markers of an earlier submission, read and never written by this system.
namespace AccuracySubmissionClient {

struct Receipt {
    QString submissionID;
    double receivedAt = 0; // seconds since 1970

    bool operator==(const Receipt&) const = default;
};

// The receipt under "accuracyStudyLastReceipt", or none when absent or not a receipt.
std::optional<Receipt> lastReceipt(const SettingsFile& defaults);
// Any data value (even empty) is stored under "accuracyStudyPendingSubmission".
bool hasPendingSubmission(const SettingsFile& defaults);

} // namespace AccuracySubmissionClient
} // namespace sayloft
