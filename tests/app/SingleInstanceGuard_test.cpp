// The single-instance lock file and the reopen hand-over between two copies.
#include "app/SingleInstanceGuard.h"

#include "support/FakeClock.h"
#include "support/TempHome.h"

#include <QFile>
#include <QLocalSocket>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace sayloft {
namespace {

// Both paths are built from home's root, so home has to stay declared before them: members are
// initialised in the order of their declaration.
class SingleInstanceGuardTest : public ::testing::Test {
protected:
    testing::TempHome home;
    QString lockPath = home.root() + "/instance.lock";
    QString socketPath = home.root() + "/reopen.sock";

    // A file that cannot be opened reads as "unreadable", so a failed comparison tells a missing
    // lock file from an empty one.
    QByteArray lockContent() const
    {
        QFile file(lockPath);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("unreadable");
    }
};

TEST_F(SingleInstanceGuardTest, FirstCopyHoldsTheLockAndWritesItsPid)
{
    SingleInstanceGuard first(lockPath, socketPath);
    ASSERT_TRUE(first.acquire());
    EXPECT_TRUE(first.holdsLock());
    EXPECT_EQ(lockContent(), QByteArray::number(::getpid()) + "\n");

    SingleInstanceGuard second(lockPath, socketPath); // a second open file description
    EXPECT_FALSE(second.acquire());
    EXPECT_FALSE(second.holdsLock());
    // The refused attempt leaves the file as the holder wrote it, neither emptied nor appended to.
    EXPECT_EQ(lockContent(), QByteArray::number(::getpid()) + "\n");

    first.release();
    EXPECT_TRUE(second.acquire()) << "released before a relaunch, the lock is free";
}

TEST_F(SingleInstanceGuardTest, StaleFileOrOneLeftByADeadHolderIsTakenOver)
{
    {
        // The old content is longer than any pid line, so a takeover that wrote over its start
        // without truncating would leave a remainder and fail the exact comparison below.
        QFile stale(lockPath);
        ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
        stale.write("99999999\nleft over from a crash, much longer than a pid\n");
    }
    // A child takes the lock and dies holding it: the kernel drops the lock with it.
    const pid_t child = ::fork();
    if (child == 0) {
        // The file exists already, so no O_CREAT is needed. The child leaves through _exit, which
        // skips the destructors and exit handlers it inherited from the test process; status 0
        // means that it held the lock.
        const int fd = ::open(QFile::encodeName(lockPath).constData(), O_RDWR);
        ::_exit(fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0 ? 0 : 1);
    }
    int status = 0;
    // The child has to be dead before the guard tries, or its lock could still be in force.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_EQ(WEXITSTATUS(status), 0);

    SingleInstanceGuard guard(lockPath, socketPath);
    EXPECT_TRUE(guard.acquire());
    EXPECT_EQ(lockContent(), QByteArray::number(::getpid()) + "\n");
}

TEST_F(SingleInstanceGuardTest, SymlinkIsNeverFollowedAndTheLaunchGoesOn)
{
    const QString victim = home.root() + "/victim";
    {
        QFile file(victim);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("keep me");
    }
    // The lock path itself is the link, so opening it in the ordinary way would truncate or
    // overwrite the victim.
    ASSERT_TRUE(QFile::link(victim, lockPath));
    SingleInstanceGuard guard(lockPath, socketPath);
    EXPECT_TRUE(guard.acquire()) << "no guard, but the launch goes on";
    // acquire() answers whether the launch may go on, holdsLock() whether the lock is really held;
    // here the two differ.
    EXPECT_FALSE(guard.holdsLock());
    QFile file(victim);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), "keep me");
}

TEST_F(SingleInstanceGuardTest, UnopenableLockFileLetsTheLaunchGoOn)
{
    if (::geteuid() == 0) {
        // root ignores permission bits: a path under a regular file cannot be opened by anyone.
        QFile file(home.root() + "/plain");
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        SingleInstanceGuard guard(home.root() + "/plain/instance.lock", socketPath);
        EXPECT_TRUE(guard.acquire());
        EXPECT_FALSE(guard.holdsLock());
        return;
    }
    {
        QFile file(lockPath);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    // Mode 0444 makes opening for writing fail for an ordinary user, which is why root took the
    // other branch.
    ASSERT_EQ(::chmod(QFile::encodeName(lockPath).constData(), 0444), 0);
    SingleInstanceGuard guard(lockPath, socketPath);
    EXPECT_TRUE(guard.acquire());
    EXPECT_FALSE(guard.holdsLock());
}

TEST_F(SingleInstanceGuardTest, ReopenRequestRunsTheHandlerAndNothingElseDoes)
{
    SingleInstanceGuard running(lockPath, socketPath);
    ASSERT_TRUE(running.acquire());
    int reopens = 0;
    running.listenForReopen([&] { ++reopens; });

    // A stranger's request is dropped unanswered.
    QLocalSocket stranger;
    stranger.connectToServer(socketPath);
    // Both ends of the socket live on this thread, so events have to be processed for the
    // connection to come about.
    ASSERT_TRUE(testing::processEventsUntil([&] { return stranger.state() == QLocalSocket::ConnectedState; }));
    stranger.write("quit\n and more bytes here\n");
    stranger.flush();
    EXPECT_TRUE(testing::processEventsUntil([&] { return stranger.state() == QLocalSocket::UnconnectedState; }));
    EXPECT_EQ(reopens, 0);
    EXPECT_TRUE(stranger.readAll().isEmpty());

    // The second launch runs in its own process and blocks (bounded) for the answer.
    const pid_t child = ::fork();
    // activateExistingInstance() blocks its caller. Called on this thread, it would keep the
    // running guard from handling the request it waits for, so a child process plays the second
    // copy.
    if (child == 0) {
        SingleInstanceGuard second(lockPath, socketPath);
        const bool refused = !second.acquire();
        ::_exit(refused && second.activateExistingInstance() ? 0 : 1);
    }
    int status = -1;
    // WNOHANG lets the event loop turn between the polls, and that loop is what answers the child.
    // A blocking waitpid would leave both processes waiting for each other.
    ASSERT_TRUE(testing::processEventsUntil([&] { return ::waitpid(child, &status, WNOHANG) == child; }, 10));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(reopens, 1);
}

TEST_F(SingleInstanceGuardTest, NoRunningCopyToActivateAnswersFalse)
{
    // This guard neither acquired the lock nor listens, so nothing answers at the socket path.
    SingleInstanceGuard lonely(lockPath, socketPath);
    EXPECT_FALSE(lonely.activateExistingInstance());
}

} // namespace
} // namespace sayloft
