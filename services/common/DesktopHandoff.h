#pragma once
// Hands something to the user's own desktop application through an xdg-utils command
// (`xdg-email` for a mail draft, `xdg-open` for a file), run with an argument list, never
// through a shell. At most four hand-offs are pending at once; each completes once, when its
// command ends, with how it ended, so a caller can tell a desktop with no application for the
// job apart from other failures. Main thread only; starting a process never blocks.
#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>

class QProcess;

namespace sayloft {

// How a hand-off ended.
enum class HandoffResult {
    handedOff,     // the desktop's application has it
    noApplication, // nothing on this desktop handles it: trying again cannot help
    failed,        // anything else
};

class DesktopHandoff {
public:
    static constexpr size_t maxPending = 4;

    // `program` is the command (found on the path unless absolute); tests point it elsewhere.
    explicit DesktopHandoff(QString program);
    ~DesktopHandoff();
    DesktopHandoff(const DesktopHandoff&) = delete;
    DesktopHandoff& operator=(const DesktopHandoff&) = delete;

    // False when four hand-offs are pending or the command is not installed; the completion
    // is then never called.
    bool start(const QStringList& arguments, std::function<void(HandoffResult)> completion);

    size_t pending() const { return pending_.size(); }
    const QString& program() const { return program_; }

    // How an xdg-utils command that ran to its end did, from its exit status and what it wrote
    // to standard error: status 3 ("a required tool could not be found") is its word for no
    // application; a desktop's own opener may fail with status 4 and say no handler exists.
    static HandoffResult resultOf(int exitCode, const QByteArray& errorOutput);

private:
    QString program_;
    uint64_t nextID_ = 0;
    std::map<uint64_t, std::unique_ptr<QProcess>> pending_;
};

} // namespace sayloft
