#include "services/common/DesktopHandoff.h"

#include "platform/base/Log.h"

#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

namespace sayloft {

DesktopHandoff::DesktopHandoff(QString program) : program_(std::move(program)) {}

DesktopHandoff::~DesktopHandoff()
{
    // The desktop's application runs on by itself; only our waiting on it ends.
    for (auto& [id, process] : pending_)
        process->disconnect();
}

namespace {

// GNOME's gio, asked to open a link whose scheme no application takes (xdg-email's and
// xdg-open's road on GNOME, Xfce, Cinnamon and MATE), says so in a line of its own:
// "gio: mailto:help@example.org: Operation not supported". The same words anywhere else are
// the system's text for an operation a file system or device refuses: another failure.
bool giosLineSaysNoApplicationTakesTheLink(const QString& said)
{
    // The link is a scheme and its colon, with no ": " of a message of gio's own after it
    // ("gio: file:///x: Error when getting information for file …: Operation not supported").
    static const QRegularExpression line(
        QStringLiteral("^gio: [A-Za-z][A-Za-z0-9+.-]*:(?:(?!: ).)*: Operation not supported$"),
        QRegularExpression::MultilineOption);
    return line.match(said).hasMatch();
}

} // namespace

HandoffResult DesktopHandoff::resultOf(int exitCode, const QByteArray& errorOutput)
{
    if (exitCode == 0)
        return HandoffResult::handedOff;
    if (exitCode == 3)
        return HandoffResult::noApplication;
    // What xdg-utils and the desktops' openers (gio, kde-open, exo-open) say when nothing
    // handles the link or file.
    const QString said = QString::fromUtf8(errorOutput);
    const QString lower = said.toLower();
    for (const char* mark : { "no method available", "no application is registered", "no application found",
             "no handler", "no default application", "no mail client",
             // GLib's, where gio has no application for a link's scheme or a file's type.
             "failed to find default application" }) {
        if (lower.contains(QLatin1String(mark)))
            return HandoffResult::noApplication;
    }
    return giosLineSaysNoApplicationTakesTheLink(said) ? HandoffResult::noApplication : HandoffResult::failed;
}

bool DesktopHandoff::start(const QStringList& arguments, std::function<void(HandoffResult)> completion)
{
    if (pending_.size() >= maxPending)
        return false;
    const QString executable = program_.startsWith('/') ? program_ : QStandardPaths::findExecutable(program_);
    if (executable.isEmpty()) {
        applog::error(program_.toStdString() + " is not installed");
        return false;
    }
    const std::string name = QFileInfo(program_).fileName().toStdString();
    const uint64_t id = ++nextID_;
    auto process = std::make_unique<QProcess>();
    process->setProgram(executable);
    process->setArguments(arguments);
    // Its error output is read to tell the cause of a failure.
    process->setProcessChannelMode(QProcess::ForwardedOutputChannel);
    process->setStandardInputFile(QProcess::nullDevice());
    auto finish = [this, id, completion = std::move(completion)](HandoffResult result) {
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
    QObject::connect(raw, &QProcess::finished, [finish, raw, name](int code, QProcess::ExitStatus status) {
        // Read for the cause only, never logged: it repeats the arguments, the user's text among them.
        const QByteArray errors = raw->readAllStandardError();
        if (status != QProcess::NormalExit) {
            finish(HandoffResult::failed);
            return;
        }
        const HandoffResult result = resultOf(code, errors);
        if (result != HandoffResult::handedOff)
            applog::error(name + " exited with " + std::to_string(code)
                + (result == HandoffResult::noApplication ? " (no application for it)" : ""));
        finish(result);
    });
    QObject::connect(raw, &QProcess::errorOccurred, [finish](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            finish(HandoffResult::failed);
    });
    pending_.emplace(id, std::move(process));
    raw->start();
    return true;
}

} // namespace sayloft
