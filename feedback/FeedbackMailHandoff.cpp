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
    const std::optional<QString>& attachment, std::function<void(bool)> completion)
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
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    process->setStandardInputFile(QProcess::nullDevice());
    auto finish = [this, id, completion = std::move(completion)](bool ok) {
        auto found = pending_.find(id);
        if (found == pending_.end())
            return;
        // The process object may be inside its own signal: release it from the event loop.
        found->second->disconnect();
        found->second.release()->deleteLater();
        pending_.erase(found);
        if (completion)
            completion(ok);
    };
    QObject::connect(process.get(), &QProcess::finished, [finish](int code, QProcess::ExitStatus status) {
        finish(status == QProcess::NormalExit && code == 0);
    });
    QObject::connect(process.get(), &QProcess::errorOccurred, [finish](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            finish(false);
    });
    QProcess* started = process.get();
    pending_.emplace(id, std::move(process));
    started->start();
    return true;
}

} // namespace sayloft
