/*
 * Both public entry points build an argument list and end in `start`, which checks the address
 * before `DesktopHandoff` receives the command and the completion. The argument builders are
 * static and start no process, so a command line can be examined without launching anything.
 * Whether an attachment is given decides both the body text and the `--attach` option, which keeps
 * the two in step.
 */
#include "feedback/FeedbackMailHandoff.h"

namespace sayloft {

FeedbackMailHandoff::FeedbackMailHandoff(QString program) : handoff_(std::move(program)) {}

QStringList FeedbackMailHandoff::messageArguments(const QString& recipient, const QString& subject, const QString& body,
    const std::optional<QString>& attachment)
{
    QStringList args { QStringLiteral("--utf8"), QStringLiteral("--subject"), subject, QStringLiteral("--body"), body };
    if (attachment)
        args << QStringLiteral("--attach") << *attachment;
    // The address is the one bare operand, after the options: with a recording the list is --utf8,
    // --subject, its text, --body, its text, --attach, the path, the address.
    args << recipient;
    return args;
}

QStringList FeedbackMailHandoff::arguments(const FeedbackEmailDraft& draft, const QString& recipient,
    const QString& greetingName, const std::optional<QString>& attachment)
{
    return messageArguments(recipient, draft.subject(), draft.body(attachment.has_value(), greetingName), attachment);
}

bool FeedbackMailHandoff::start(const QString& recipient, const QStringList& arguments,
    std::function<void(HandoffResult)> completion)
{
    // The address is a setting: one that looks like an option would change what the command does.
    if (recipient.isEmpty() || recipient.startsWith('-'))
        return false;
    return handoff_.start(arguments, std::move(completion));
}

bool FeedbackMailHandoff::open(const FeedbackEmailDraft& draft, const QString& recipient, const QString& greetingName,
    const std::optional<QString>& attachment, std::function<void(HandoffResult)> completion)
{
    return start(recipient, arguments(draft, recipient, greetingName, attachment), std::move(completion));
}

bool FeedbackMailHandoff::openMessage(const QString& recipient, const QString& subject, const QString& body,
    std::function<void(HandoffResult)> completion)
{
    return start(recipient, messageArguments(recipient, subject, body, std::nullopt), std::move(completion));
}

} // namespace sayloft
