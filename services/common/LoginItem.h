#pragma once
// Opening at login through an XDG autostart entry ($XDG_CONFIG_HOME/autostart/sayloft.desktop).
// The state lives in that file only; it is read afresh on every call.
#include <QString>
#include <QStringList>

#include <optional>

namespace sayloft::LoginItem {

enum class Status {
    notRegistered,    // no entry, or one the user switched off in the session settings
    enabled,          // an entry that starts this program
    requiresApproval, // never reported here: an autostart entry needs no approval
    notFound,         // an entry whose program no longer exists
};

struct Error {
    QString description;
};

// The entry file and the program it starts; `standard()` is this user's and this process's.
struct Target {
    QString file;
    QString executable;
    static Target standard();
};

Status status(const Target& target);

// Makes the login-item state match `wantOn`; nothing on success or when nothing had to be
// done, the error (already logged) otherwise. Main thread.
std::optional<Error> applyLoginItem(bool wantOn);
std::optional<Error> applyLoginItem(bool wantOn, const Target& target);

// The entry's text for a program.
QString desktopEntry(const QString& executable);
// The Exec value for these arguments: each quoted where the entry format requires it,
// with "%" doubled and the string escapes applied.
QString execLine(const QStringList& arguments);
// Reads an Exec value back into its arguments (the inverse of execLine).
std::optional<QStringList> parseExecLine(const QString& value);

} // namespace sayloft::LoginItem
