#include "feedback/FeedbackMailHandoff.h"

#include "platform/base/Log.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTimer>

namespace sayloft {

FeedbackMailHandoff::FeedbackMailHandoff(QString program) : program_(std::move(program)) {}

FeedbackMailHandoff::~FeedbackMailHandoff()
{
    // The mail application runs on by itself; only our waiting on it ends.
    for (auto& [id, process] : pending_)
        process->disconnect();
}

MailHandoffResult FeedbackMailHandoff::resultOf(int exitCode, const QByteArray& errorOutput)
{
    if (exitCode == 0)
        return MailHandoffResult::handedOff;
    if (exitCode == 3)
        return MailHandoffResult::noMailApplication;
    // What xdg-email and the desktops' openers (gio, kde-open, exo-open) say when nothing
    // handles mailto:.
    const QString said = QString::fromUtf8(errorOutput).toLower();
    for (const char* mark : { "no method available", "no application is registered", "no application found",
             "no handler", "no default application", "no mail client" }) {
        if (said.contains(QLatin1String(mark)))
            return MailHandoffResult::noMailApplication;
    }
    return MailHandoffResult::failed;
}

QStringList FeedbackMailHandoff::arguments(const FeedbackEmailDraft& draft, const QString& recipient,
    const QString& greetingName, const std::optional<QString>& attachment)
{
    QStringList args { QStringLiteral("--utf8"), QStringLiteral("--subject"), draft.subject(), QStringLiteral("--body"),
        draft.body(attachment.has_value(), greetingName) };
    if (attachment)
        args << QStringLiteral("--attach") << *attachment;
    args << recipient;
    return args;
}

bool FeedbackMailHandoff::open(const FeedbackEmailDraft& draft, const QString& recipient, const QString& greetingName,
    const std::optional<QString>& attachment, std::function<void(MailHandoffResult)> completion)
{
    if (pending_.size() >= maxPending)
        return false;
    // The address is a setting: one that looks like an option would change what the command does.
    if (recipient.isEmpty() || recipient.startsWith('-'))
        return false;
    const QString executable = program_.startsWith('/') ? program_ : QStandardPaths::findExecutable(program_);
    if (executable.isEmpty()) {
        applog::error("feedback e-mail: " + program_.toStdString() + " is not installed");
        return false;
    }
    const uint64_t id = ++nextID_;
    auto process = std::make_unique<QProcess>();
    process->setProgram(executable);
    process->setArguments(arguments(draft, recipient, greetingName, attachment));
    // Its error output is read to tell the cause of a failure.
    process->setProcessChannelMode(QProcess::ForwardedOutputChannel);
    process->setStandardInputFile(QProcess::nullDevice());
    auto finish = [this, id, completion = std::move(completion)](MailHandoffResult result) {
        auto found = pending_.find(id);
        if (found == pending_.end())
            return;
        // The process object may be inside its own signal: release it from the event loop.
        found->second->disconnect();
        found->second.release()->deleteLater();
        pending_.erase(found);
        if (completion)
            completion(result);
    };
    QProcess* raw = process.get();
    QObject::connect(raw, &QProcess::finished, [finish, raw](int code, QProcess::ExitStatus status) {
        // Read for the cause only, never logged: it repeats the mailto: link, the user's text in it.
        const QByteArray errors = raw->readAllStandardError();
        if (status != QProcess::NormalExit) {
            finish(MailHandoffResult::failed);
            return;
        }
        const MailHandoffResult result = resultOf(code, errors);
        if (result != MailHandoffResult::handedOff)
            applog::error("feedback e-mail: xdg-email exited with " + std::to_string(code)
                + (result == MailHandoffResult::noMailApplication ? " (no mail application)" : ""));
        finish(result);
    });
    QObject::connect(raw, &QProcess::errorOccurred, [finish](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            finish(MailHandoffResult::failed);
    });
    QProcess* started = process.get();
    pending_.emplace(id, std::move(process));
    started->start();
    return true;
}

} // namespace sayloft
