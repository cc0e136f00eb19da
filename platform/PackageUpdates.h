#pragma once
// The system's package manager as the update driver sees it: whether it answers, and four
// transactions on one package (refresh the package lists, find a newer version, download it
// without installing, install it from trusted sources only). Every call returns at once;
// `done` runs later on the caller's (main) thread, exactly once, unless the transaction was
// cancelled first. Main thread only.
#include <QObject>
#include <QString>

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
};

// One package as the package manager names it ("name;version;arch;data").
struct PackageRef {
    QString id;
    QString name;
    QString version; // the package manager's version string, as given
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
    // Downloads the package from trusted sources into the package cache, installing nothing.
    virtual std::unique_ptr<PackageTransaction> download(const QString& packageId, Done done) = 0;
    // Installs the package from trusted sources only; `never`: fails rather than ask for a password.
    virtual std::unique_ptr<PackageTransaction> install(const QString& packageId, Interaction interaction, Done done) = 0;

signals:
    void reachableChanged();
};

} // namespace sayloft
