#pragma once
// One running copy per user. The first copy holds an exclusive flock on "instance.lock" in
// the Application Support folder for its whole life and listens on a local socket; a second
// launch cannot take the lock, asks the first copy over that socket to run its reopen handler
// (on Linux, launching again is how a user reopens an application) and exits. Main thread only.
#include <QString>

#include <functional>
#include <memory>

class QLocalServer;

namespace sayloft {

class SingleInstanceGuard {
public:
    // The one request a running copy accepts, and its answer.
    static constexpr const char* reopenRequest = "sayloft-reopen\n";
    static constexpr const char* reopenAnswer = "ok\n";

    // The guard over lockFilePath() and reopenSocketPath().
    SingleInstanceGuard();
    // A guard over any lock file and socket (tests).
    SingleInstanceGuard(QString lockPath, QString socketPath);
    ~SingleInstanceGuard();
    SingleInstanceGuard(const SingleInstanceGuard&) = delete;
    SingleInstanceGuard& operator=(const SingleInstanceGuard&) = delete;

    // <data>/Sayloft/instance.lock; creates the folder on every call.
    static QString lockFilePath();
    // <runtime>/sayloft-<uid>.reopen: private to the user (the runtime folder is 0700).
    static QString reopenSocketPath();

    // True when this process may go on: it holds the lock, or the lock file cannot be opened
    // at all (recorded as instanceGuardUnavailable). False when another process holds it.
    bool acquire();
    // Unlocks and closes the lock file (before a relaunch). The file stays.
    void release();
    bool holdsLock() const { return fd_ >= 0; }

    // Serves the reopen request while this copy holds the lock; `onReopen` runs on the main
    // thread once per request. Anything but the one fixed request is dropped unanswered.
    void listenForReopen(std::function<void()> onReopen);
    // Asks the running copy to come forward. Bounded (about 2 s); true when it answered.
    bool activateExistingInstance();

private:
    QString lockPath_;
    QString socketPath_;
    int fd_ = -1;
    std::unique_ptr<QLocalServer> server_;
};

} // namespace sayloft
