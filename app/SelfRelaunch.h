#pragma once
// The self-relaunch of the first-run setup: a detached /bin/sh waits (bounded) until this
// process is gone and starts the application again. At most two relaunches within a burst
// where each follows the previous one by 30 s or less. Main thread only.
#include <QString>
#include <QStringList>

#include <cstdint>

namespace sayloft {

class AppEnvironment;
class SettingsFile;

namespace SelfRelaunch {

inline constexpr double burstSeconds = 30.0;
inline constexpr int64_t burstLimit = 2;
inline constexpr double waitLimitSeconds = 30.0;

// Whether the rate limit allows a relaunch at `now` (seconds since 1970). Resets the
// counter when the last relaunch is more than 30 s ago (or never happened).
bool canRelaunchSelf(SettingsFile& defaults, double now);
// Stores `now` as the last relaunch and counts it.
void recordRelaunch(SettingsFile& defaults, double now);

// The program and arguments that wait for `pid` to be gone (a zombie counts as gone; at most
// `waitSeconds`) and then start `program` with `arguments`. Every value travels as a
// positional parameter of the fixed script, never spliced into it.
struct Command {
    QString program;
    QStringList arguments;
};
Command relaunchCommand(const QString& program, const QStringList& arguments, int64_t pid,
    double waitSeconds = waitLimitSeconds);

// Refused by the rate limit or when the helper cannot start: false, and the caller shows its
// manual help. Otherwise records the relaunch, flags the setup for resumption, releases the
// talk key and the instance lock, asks the application to quit and returns true.
bool relaunchSelf(AppEnvironment& environment);

// After an installed update: starts `program` (the freshly installed executable) once this
// process is gone, releases the talk key and the instance lock and asks the application to
// quit. No rate limit and no setup flag: the user asked for it. False when the helper could
// not start (the application keeps running).
bool relaunchAfterUpdate(AppEnvironment& environment, const QString& program);

// Start the helper detached, its output discarded. False when it could not start.
bool startDetached(const Command& command);

} // namespace SelfRelaunch
} // namespace sayloft
