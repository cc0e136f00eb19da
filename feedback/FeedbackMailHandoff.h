#pragma once
// Hands a feedback e-mail to the user's own mail application through `xdg-email` (run with an
// argument list, never through a shell): recipient, subject, body and, when given, the
// recording as `--attach`. Sayloft never sends anything itself. At most four hand-offs are
// pending at once; each completes once, when its `xdg-email` ends, with how it ended.
// Built once by the composition root. Main thread only; starting a process never blocks.
#include "feedback/FeedbackEmailDraft.h"

#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <optional>

class QProcess;

namespace sayloft {

// How a hand-off ended.
enum class MailHandoffResult {
    handedOff,         // the mail application has the draft
    noMailApplication, // nothing on this desktop opens a mailto: preparing again cannot help
    failed,            // anything else
};

class FeedbackMailHandoff {
public:
    static constexpr size_t maxPending = 4;

    // `program` is the hand-off command; tests point it elsewhere.
    explicit FeedbackMailHandoff(QString program = QStringLiteral("xdg-email"));
    ~FeedbackMailHandoff();
    FeedbackMailHandoff(const FeedbackMailHandoff&) = delete;
    FeedbackMailHandoff& operator=(const FeedbackMailHandoff&) = delete;

    // False ("email unavailable") when four hand-offs are pending or the command is not
    // installed; the completion is then never called.
    bool open(const FeedbackEmailDraft& draft, const QString& recipient, const QString& greetingName,
        const std::optional<QString>& attachment, std::function<void(MailHandoffResult)> completion);

    size_t pending() const { return pending_.size(); }

    // How an `xdg-email` that ran to its end did, from its exit status and what it wrote to
    // standard error: status 3 ("a required tool could not be found") is its word for no mail
    // application; a desktop's own opener may fail with status 4 and say no handler exists.
    static MailHandoffResult resultOf(int exitCode, const QByteArray& errorOutput);

    // The command line `open` runs, without the program.
    static QStringList arguments(const FeedbackEmailDraft& draft, const QString& recipient, const QString& greetingName,
        const std::optional<QString>& attachment);

private:
    QString program_;
    uint64_t nextID_ = 0;
    std::map<uint64_t, std::unique_ptr<QProcess>> pending_;
};

} // namespace sayloft
