#pragma once
// The package manager over PackageKit (org.freedesktop.PackageKit on the system bus): each
// operation is one PackageKit transaction whose signals are gathered until it finishes. A
// daemon that leaves the bus fails every running transaction at once. Calls never block: the
// D-Bus calls are asynchronous and answers arrive on the main loop. Main thread only.
#include "platform/PackageUpdates.h"

#include <QDBusConnection>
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
    std::unique_ptr<PackageTransaction> download(const QString& packageId, Done done) override;
    std::unique_ptr<PackageTransaction> install(const QString& packageId, Interaction interaction, Done done) override;

    class Run; // one transaction in flight (defined in the .cpp)

private:
    friend class Run;
    std::unique_ptr<PackageTransaction> start(const QString& method, const QVariantList& arguments,
        const QString& onlyName, Interaction interaction, Done done);
    void setReachable(bool value);
    void daemonLeft();

    QDBusConnection bus_;
    QDBusServiceWatcher watcher_;
    bool reachable_ = false;
    std::set<Run*> running_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace sayloft
