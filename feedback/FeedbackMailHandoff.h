#pragma once
// Hands an e-mail to the user's own mail application through `xdg-email` (`DesktopHandoff`):
// recipient, subject, body and, when given, the recording as `--attach`. Sayloft never sends
// anything itself. The feedback e-mail and the Accuracy Lab's results both go this way.
// Built once by the composition root. Main thread only; starting a process never blocks.
#include "feedback/FeedbackEmailDraft.h"
#include "services/common/DesktopHandoff.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace sayloft {

class FeedbackMailHandoff {
public:
    static constexpr size_t maxPending = DesktopHandoff::maxPending;

    // `program` is the hand-off command; tests point it elsewhere.
    explicit FeedbackMailHandoff(QString program = QStringLiteral("xdg-email"));

    // False ("email unavailable") when four hand-offs are pending, the command is not
    // installed or the address looks like an option; the completion is then never called.
    bool open(const FeedbackEmailDraft& draft, const QString& recipient, const QString& greetingName,
        const std::optional<QString>& attachment, std::function<void(HandoffResult)> completion);
    // The same for a message already written (the Accuracy Lab's results).
    bool openMessage(const QString& recipient, const QString& subject, const QString& body,
        std::function<void(HandoffResult)> completion);

    size_t pending() const { return handoff_.pending(); }

    // The command line `open` runs, without the program.
    static QStringList arguments(const FeedbackEmailDraft& draft, const QString& recipient, const QString& greetingName,
        const std::optional<QString>& attachment);
    static QStringList messageArguments(const QString& recipient, const QString& subject, const QString& body,
        const std::optional<QString>& attachment);

private:
    bool start(const QString& recipient, const QStringList& arguments, std::function<void(HandoffResult)> completion);

    DesktopHandoff handoff_;
};

} // namespace sayloft
