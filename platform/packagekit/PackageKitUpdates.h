#pragma once
// The package manager over PackageKit (org.freedesktop.PackageKit on the system bus): each
// operation is one PackageKit transaction whose signals are gathered until it finishes, or one
// call on its offline-update interface; what the user may do is asked of PolicyKit. A
// daemon that leaves the bus fails every running transaction at once. Calls never block: the
// D-Bus calls are asynchronous and answers arrive on the main loop. Main thread only.
#include "platform/PackageUpdates.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusServiceWatcher>

#include <memory>
#include <set>

namespace sayloft {

class PackageKitUpdates final : public PackageUpdates {
    Q_OBJECT
public:
    explicit PackageKitUpdates(QDBusConnection bus = QDBusConnection::systemBus(), QObject* parent = nullptr);
    ~PackageKitUpdates() override;

    std::unique_ptr<PackageTransaction> probe(Done done) override;
    bool reachable() const override { return reachable_; }
    std::unique_ptr<PackageTransaction> refreshCache(Done done) override;
    std::unique_ptr<PackageTransaction> findUpdate(const QString& name, Done done) override;
    std::unique_ptr<PackageTransaction> download(const QStringList& packageIds, Done done) override;
    std::unique_ptr<PackageTransaction> install(const QString& packageId, Interaction interaction, Done done) override;
    std::unique_ptr<PackageTransaction> installRights(RightsDone done) override;
    std::unique_ptr<PackageTransaction> preparedUpdates(Done done) override;
    std::unique_ptr<PackageTransaction> triggerOfflineUpdate(Done done) override;

    class Run; // one transaction in flight (defined in the .cpp)

private:
    friend class Run;
    std::unique_ptr<PackageTransaction> start(const QString& method, const QVariantList& arguments,
        const QString& onlyName, Interaction interaction, Done done);
    // One call on PackageKit's offline-update interface for `run`: an error ends the run.
    void callOffline(Run* run, QDBusMessage call, std::function<void(const QDBusMessage&)> answered);
    void setReachable(bool value);
    void daemonLeft();

    QDBusConnection bus_;
    QDBusServiceWatcher watcher_;
    bool reachable_ = false;
    std::set<Run*> running_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace sayloft
