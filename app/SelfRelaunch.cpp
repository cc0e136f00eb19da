/*
 * Restarts the application by leaving a shell process behind that outlives it. relaunchSelf checks
 * the rate limit, starts the helper, and only then stores the relaunch, prepares the environment
 * and schedules the quit; relaunchAfterUpdate takes the same path without the limit or the stored
 * state. The limit rests on a time and a count in the user defaults, so it carries over from one
 * process to the next.
 */
#include "app/SelfRelaunch.h"

#include "app/AppEnvironment.h"
#include "platform/base/Clock.h"
#include "platform/base/Log.h"
#include "platform/SettingsFile.h"
#include "services/settings/LaunchKeys.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <unistd.h>

namespace sayloft::SelfRelaunch {
namespace {

// $1 the pid to wait for, $2 the number of 0.1 s polls allowed, $3 the program, then its
// arguments. A zombie (state Z in /proc/<pid>/stat, after the command name's closing
// parenthesis) counts as gone, and so does a process we may not signal.
constexpr const char* script =
    "pid=$1; polls=$2; shift 2\n"
    "while [ \"$polls\" -gt 0 ] && kill -0 \"$pid\" 2>/dev/null; do\n"
    "  state=$(sed -n 's/^.*) \\(.\\).*$/\\1/p' \"/proc/$pid/stat\" 2>/dev/null)\n"
    "  [ \"$state\" = Z ] && break\n"
    "  sleep 0.1; polls=$((polls - 1))\n"
    "done\n"
    "exec \"$@\"\n";

} // namespace

bool canRelaunchSelf(SettingsFile& defaults, double now)
{
    const double last = defaults.doubleValue(LaunchKeys::lastRelaunchEpoch).value_or(0);
    // With relaunches recorded at 100 and 120, the count is 2 and a request at 140 is refused.
    // Refusals are not recorded, so the last time stays 120: 150 is still inside the burst, while
    // 151 resets the count and passes.
    if (std::isfinite(last) && now - last <= burstSeconds)
        return defaults.integerValue(LaunchKeys::relaunchCount).value_or(0) < burstLimit;
    defaults.setInteger(LaunchKeys::relaunchCount, 0);
    return true;
}

void recordRelaunch(SettingsFile& defaults, double now)
{
    defaults.setDouble(LaunchKeys::lastRelaunchEpoch, now);
    const int64_t count = defaults.integerValue(LaunchKeys::relaunchCount).value_or(0);
    int64_t next = 0;
    // At the largest int64_t the count stays where it is instead of overflowing.
    if (__builtin_add_overflow(count, int64_t { 1 }, &next))
        next = count;
    defaults.setInteger(LaunchKeys::relaunchCount, next);
}

Command relaunchCommand(const QString& program, const QStringList& arguments, int64_t pid, double waitSeconds)
{
    // The wait becomes tenths of a second, rounded up: 30 gives 300 polls and 0.25 gives 3. A
    // negative wait gives 0 polls, so the shell starts the program at once; infinity or NaN takes
    // the default.
    const double bounded = std::isfinite(waitSeconds) ? std::clamp(waitSeconds, 0.0, 3600.0) : waitLimitSeconds;
    const auto polls = static_cast<int64_t>(std::ceil(bounded * 10));
    Command command;
    command.program = QStringLiteral("/bin/sh");
    // With sh -c, the argument after the script becomes $0, so this label is what puts the pid at
    // $1, the polls at $2 and the program at $3.
    command.arguments = QStringList { QStringLiteral("-c"), QString::fromLatin1(script), QStringLiteral("sayloft-relaunch"),
        QString::number(pid), QString::number(polls), program };
    command.arguments += arguments;
    return command;
}

bool startDetached(const Command& command)
{
    QProcess process;
    process.setProgram(command.program);
    process.setArguments(command.arguments);
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    // Success means only that the shell started; whether it later manages to start the program is
    // not known here.
    return process.startDetached();
}

bool relaunchSelf(AppEnvironment& environment)
{
    SettingsFile& defaults = environment.defaults();
    const double now = clock().now();
    if (!canRelaunchSelf(defaults, now))
        return false;
    const QStringList arguments = QCoreApplication::arguments().mid(1);
    const Command command = relaunchCommand(QCoreApplication::applicationFilePath(), arguments, ::getpid());
    // Nothing is stored before the helper has started, so a failed start uses up none of the
    // limit.
    if (!startDetached(command)) {
        applog::error("relaunchSelf spawn failed: could not start /bin/sh");
        return false;
    }
    recordRelaunch(defaults, now);
    defaults.setBool(LaunchKeys::resumeOnboarding, true);
    applog::info("relaunchSelf armed pid=" + std::to_string(::getpid()));
    environment.prepareForRelaunch();
    // The zero timer lets this function return true to its caller before the event loop handles
    // the quit.
    QTimer::singleShot(0, qApp, [] { QCoreApplication::quit(); });
    return true;
}

bool relaunchAfterUpdate(AppEnvironment& environment, const QString& program)
{
    const QStringList arguments = QCoreApplication::arguments().mid(1);
    if (!startDetached(relaunchCommand(program, arguments, ::getpid()))) {
        applog::error("relaunchAfterUpdate spawn failed: could not start /bin/sh");
        return false;
    }
    applog::info("relaunchAfterUpdate armed pid=" + std::to_string(::getpid()));
    environment.prepareForRelaunch();
    QTimer::singleShot(0, qApp, [] { QCoreApplication::quit(); });
    return true;
}

} // namespace sayloft::SelfRelaunch
