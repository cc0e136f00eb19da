// The relaunch helper run through the real /bin/sh: every path arrives as one argument,
// whatever it holds, and the wait for the old process is bounded and sees a zombie as gone.
#include "app/SelfRelaunch.h"

#include "support/FakeClock.h"
#include "support/TempHome.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

namespace sayloft {
namespace {

class SelfRelaunchTest : public ::testing::Test {
protected:
    testing::TempHome home;
    QString output = home.root() + "/argv.txt";

    // A stand-in program at `folder`/`name` that writes its own path and arguments, each
    // ended by a NUL (a path may hold a newline).
    QString standIn(const QString& folder, const QString& name)
    {
        EXPECT_TRUE(QDir().mkpath(folder));
        const QString path = folder + "/" + name;
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("#!/bin/sh\nout=\"$SAYLOFT_TEST_ARGV\"\nprintf '%s\\0' \"$0\" > \"$out\"\n"
                   "for a in \"$@\"; do printf '%s\\0' \"$a\" >> \"$out\"; done\n");
        file.close();
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return path;
    }

    QStringList run(const SelfRelaunch::Command& command)
    {
        QFile::remove(output);
        QProcess shell;
        auto environment = QProcessEnvironment::systemEnvironment();
        environment.insert("SAYLOFT_TEST_ARGV", output);
        shell.setProcessEnvironment(environment);
        shell.start(command.program, command.arguments);
        EXPECT_TRUE(shell.waitForFinished(10000));
        QFile file(output);
        if (!file.open(QIODevice::ReadOnly))
            return { "no output" };
        QStringList lines = QString::fromUtf8(file.readAll()).split(QChar(0));
        lines.removeLast();
        return lines;
    }
};

TEST_F(SelfRelaunchTest, PathsWithShellCharactersArriveUnchanged)
{
    const QStringList folders = {
        home.root() + "/with space",
        home.root() + "/it's \"quoted\"",
        home.root() + "/$HOME and ${PATH} $(id)",
        home.root() + "/`touch pwned` back;ticks & | > <",
        home.root() + "/new\nline '\\''",
    };
    for (const QString& folder : folders) {
        const QString program = standIn(folder, "say loft's $0");
        const QStringList arguments = { "--flag", "it's", "$(touch pwned)", "" };
        // No process with this pid: the wait ends at once.
        const auto command = SelfRelaunch::relaunchCommand(program, arguments, 999999999);
        EXPECT_EQ(run(command), QStringList { program } + arguments) << folder.toStdString();
        EXPECT_FALSE(QFile::exists(home.root() + "/pwned"));
        EXPECT_FALSE(QFile::exists(QDir::currentPath() + "/pwned"));
    }
}

TEST_F(SelfRelaunchTest, ZombieCountsAsGone)
{
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(0);
    // Not reaped: the child stays a zombie while the helper waits for it.
    ASSERT_TRUE(testing::processEventsUntil([&] {
        QFile stat(QString("/proc/%1/stat").arg(child));
        return stat.open(QIODevice::ReadOnly) && stat.readAll().contains(") Z ");
    }));
    const QString program = standIn(home.root() + "/bin", "app");
    const auto command = SelfRelaunch::relaunchCommand(program, {}, child, 3600);
    EXPECT_EQ(run(command), QStringList { program });
    ::waitpid(child, nullptr, 0);
}

TEST_F(SelfRelaunchTest, WaitForAProcessThatStaysIsBounded)
{
    const QString program = standIn(home.root() + "/bin", "app");
    // This test process stays alive; a short bound still starts the program.
    const auto command = SelfRelaunch::relaunchCommand(program, {}, ::getpid(), 0.3);
    EXPECT_EQ(run(command), QStringList { program });
    // A bound that is not a number falls back to the 30-second limit (300 polls).
    const auto fallback = SelfRelaunch::relaunchCommand(program, {}, 1, std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(fallback.arguments.at(4), "300");
}

} // namespace
} // namespace sayloft
