#pragma once
// The system's package manager as the update driver sees it: whether it answers, what this
// user may do without a password, transactions on one package (refresh the package lists, find
// a newer version, download it without installing, install it from trusted sources only) and
// the offline update that installs prepared downloads at the next restart. Every call returns at once;
// `done` runs later on the caller's (main) thread, exactly once, unless the transaction was
// cancelled first. Main thread only.
#include <QObject>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace sayloft {

struct PackageError {
    QString domain;      // e.g. a D-Bus error name or the package manager's error family
    int64_t code = 0;
    QString description; // one sentence a person can read
    QString details;     // the full printed form, for the log
    bool refusedByPolicy = false; // the system's policy did not let this user do it
};

// One package as the package manager names it ("name;version;arch;data").
struct PackageRef {
    QString id;
    QString name;
    QString version; // the package manager's version string, as given
    bool blocked = false; // an update the package manager holds back (it cannot be installed now)
};

// What the system's policy lets this user do without being asked for a password.
struct InstallRights {
    bool install = false;       // install updates now (at quit, with nobody to ask)
    bool offlineUpdate = false; // have prepared updates installed at the next restart
    bool operator==(const InstallRights&) const = default;
};

// The outcome of one transaction. `packages` holds what a search found.
struct PackageOutcome {
    std::optional<PackageError> error;
    std::vector<PackageRef> packages;
};

class PackageTransaction {
public:
    virtual ~PackageTransaction() = default;
    // Stops waiting for the transaction and asks the package manager to cancel it; `done`
    // is not called afterwards. Dropping the handle does the same.
    virtual void cancel() = 0;
};

class PackageUpdates : public QObject {
    Q_OBJECT
public:
    using Done = std::function<void(const PackageOutcome&)>;
    using RightsDone = std::function<void(const InstallRights&)>;
    // Whether an install may wait for the user's answer to the desktop's password dialog.
    enum class Interaction { mayAsk, never };

    using QObject::QObject;
    ~PackageUpdates() override = default;

    // Asks whether the package manager answers; `done` gets an error when it does not.
    virtual std::unique_ptr<PackageTransaction> probe(Done done) = 0;
    // The package manager answered the last probe and has not gone away (or can be started again).
    virtual bool reachable() const = 0;

    virtual std::unique_ptr<PackageTransaction> refreshCache(Done done) = 0;
    // The newer versions of the installed package `name` (none: an empty list).
    virtual std::unique_ptr<PackageTransaction> findUpdate(const QString& name, Done done) = 0;
    // Downloads the packages from trusted sources into the package cache, installing nothing;
    // they become the prepared offline update, replacing what was prepared before.
    virtual std::unique_ptr<PackageTransaction> download(const QStringList& packageIds, Done done) = 0;
    // Installs the package from trusted sources only; `never`: fails rather than ask for a password.
    virtual std::unique_ptr<PackageTransaction> install(const QString& packageId, Interaction interaction, Done done) = 0;

    // Asks the system's policy, without any dialog, what this user may do without a password;
    // a policy that cannot be asked allows nothing.
    virtual std::unique_ptr<PackageTransaction> installRights(RightsDone done) = 0;
    // The downloads prepared for the offline update (empty when none are).
    virtual std::unique_ptr<PackageTransaction> preparedUpdates(Done done) = 0;
    // Has the prepared downloads installed at the next restart; nothing is installed now.
    virtual std::unique_ptr<PackageTransaction> triggerOfflineUpdate(Done done) = 0;

signals:
    void reachableChanged();
};

} // namespace sayloft
