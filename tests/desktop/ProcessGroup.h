#pragma once
// Another desktop application a test starts (an editor, a browser): in a session and process
// group of its own, with its output in a log file instead of the test's, and ended with every
// process it started when this goes away, whatever the test's outcome. ctest waits until the
// test's output is closed, and a browser's helper processes would keep it open; a killed test
// program takes the application with it (the kernel ends it with its parent). Its windows are
// found and activated as a person's click on them would. Test thread; stop and activation block
// or run the event loop for a few seconds at most.
#include "desktop/XClientProbe.h"
#include "TextTarget.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <csignal>
#include <optional>
#include <sys/prctl.h>
#include <unistd.h>

namespace sayloft::desktoptest {

class ProcessGroup {
public:
    // Starts `program` with GTK's accessibility left on (GTK_A11Y and NO_AT_BRIDGE taken out of
    // its environment) and `environment` ("NAME=value") added; everything it prints goes to `logFile`.
    ProcessGroup(const QString& program, const QStringList& arguments, const QString& logFile,
        const QStringList& environment = {})
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove("GTK_A11Y");
        env.remove("NO_AT_BRIDGE");
        for (const QString& entry : environment)
            env.insert(entry.section('=', 0, 0), entry.section('=', 1));
        process_.setProcessEnvironment(env);
        process_.setStandardInputFile(QProcess::nullDevice());
        process_.setProcessChannelMode(QProcess::MergedChannels);
        process_.setStandardOutputFile(logFile);
        process_.setChildProcessModifier([] {
            ::setsid();
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        });
        process_.start(program, arguments);
        if (process_.waitForStarted(10000))
            group_ = static_cast<pid_t>(process_.processId());
    }
    ~ProcessGroup() { stop(); }
    ProcessGroup(const ProcessGroup&) = delete;
    ProcessGroup& operator=(const ProcessGroup&) = delete;

    bool started() const { return group_ > 0; }
    pid_t pid() const { return group_; }

    // Asks the whole group to end, gives its leader 3 s, then kills whatever of it remains.
    void stop()
    {
        if (group_ <= 0)
            return;
        ::kill(-group_, SIGTERM);
        if (!process_.waitForFinished(3000))
            process_.kill();
        ::kill(-group_, SIGKILL);
        process_.waitForFinished(3000);
        group_ = 0;
    }

    // The X id of a window of this process that is showing, once there is one (within `seconds`).
    std::optional<unsigned long> shownWindow(double seconds) const
    {
        std::optional<unsigned long> window;
        testing::pumpUntil(
            [&] {
                QProcess search;
                search.start("xdotool", { "search", "--onlyvisible", "--pid", QString::number(group_) });
                if (!search.waitForFinished(5000))
                    return false;
                bool ok = false;
                const unsigned long id = QString::fromUtf8(search.readAllStandardOutput()).section('\n', 0, 0).toULong(&ok);
                if (ok)
                    window = id;
                return ok;
            },
            seconds);
        return window;
    }

private:
    QProcess process_;
    pid_t group_ = 0;
};

// Asks the window manager to activate `window`, as a click on it would; true once the window
// holds the keyboard focus (within 10 s).
inline bool activateWindow(unsigned long window)
{
    QProcess activate;
    activate.start("xdotool", { "windowactivate", QString::number(window) });
    if (!activate.waitForFinished(5000)) {
        activate.kill();
        activate.waitForFinished(1000);
    }
    return testing::pumpUntil([&] { return hasInputFocus(window); }, 10);
}

} // namespace sayloft::desktoptest
