/*
 * Runs package operations over D-Bus, representing each with a Run object that gathers the answers
 * and a handle with which the caller can cancel it. Transactions go through start(), which creates
 * the transaction, subscribes to its signals, then sends the hints and the method; the signals
 * collect packages or the first error until Finished settles the outcome. The probe, the rights
 * question and the offline-update calls use a Run without a transaction path. The running_ set
 * lets the owner reach its Runs when the daemon leaves the bus or the owner is destroyed. Outcomes
 * are delivered through Run::finish, which calls `done` at most once.
 */
#include "platform/packagekit/PackageKitUpdates.h"

#include "platform/base/Log.h"
#include "platform/packagekit/PackageKitErrors.h"
#include "platform/packagekit/PolkitAuthority.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QPointer>

namespace sayloft {

namespace {

const QString service = QStringLiteral("org.freedesktop.PackageKit");
const QString rootPath = QStringLiteral("/org/freedesktop/PackageKit");
const QString rootInterface = QStringLiteral("org.freedesktop.PackageKit");
const QString transactionInterface = QStringLiteral("org.freedesktop.PackageKit.Transaction");
const QString offlineInterface = QStringLiteral("org.freedesktop.PackageKit.Offline");

// Keeps the sentence for the person apart from the technical text. The last field joins the bus
// error's name and message, as in "org.freedesktop.DBus.Error.AccessDenied: ...".
PackageError busError(const QDBusError& error, const QString& description)
{
    return { error.name(), static_cast<int64_t>(error.type()), description,
        error.name() + QStringLiteral(": ") + error.message() };
}

} // namespace

// Owns itself: after finish() or cancel() it goes through deleteLater, unless the owner's
// destructor deletes it first. It is also the context of the reply handlers, so an answer that
// arrives after its deletion calls nothing.
class PackageKitUpdates::Run : public QObject {
    Q_OBJECT
public:
    Run(PackageKitUpdates& owner, QString onlyName, Done done)
        : owner_(&owner), onlyName_(std::move(onlyName)), done_(std::move(done))
    {
        // running_ holds bare pointers, so an entry lasts as long as the object. A finished Run
        // stays in the set until its deferred deletion.
        owner_->running_.insert(this);
    }
    ~Run() override
    {
        // The owner is null after forget(), when the owner itself is being destroyed and its set
        // must be left alone.
        if (owner_)
            owner_->running_.erase(this);
    }

    void setPath(const QString& path) { path_ = path; }
    const QString& path() const { return path_; }
    bool over() const { return over_; }

    // Ends the run with this outcome: `done` runs once, the run is deleted afterwards.
    void finish(const PackageOutcome& outcome)
    {
        // An error reply and a Finished signal can both arrive for one transaction; the first to
        // get here decides the outcome.
        if (over_)
            return;
        // Set before `done` runs, because `done` may drop the handle, and RunHandle::cancel must
        // then see that the run is over.
        over_ = true;
        disconnectSignals();
        // Moved to a local, so what the callback captured is released when this function returns
        // and not at the deferred deletion.
        Done done = std::move(done_);
        // This is often reached from one of the run's own slots or from a watcher it owns;
        // deleting at once would destroy objects still on the call stack.
        deleteLater();
        if (done)
            done(outcome);
    }

    // Ends the run silently: `done` is dropped without being called. If the transaction already
    // has a path, the daemon is told to cancel it, and its reply is not awaited. Without a path
    // there is nothing to cancel there yet, and the handler that would send the method goes away
    // with the run.
    void cancel()
    {
        if (over_)
            return;
        over_ = true;
        done_ = nullptr;
        disconnectSignals();
        if (owner_ && !path_.isEmpty()) {
            owner_->bus_.asyncCall(QDBusMessage::createMethodCall(service, path_, transactionInterface,
                QStringLiteral("Cancel")));
        }
        deleteLater();
    }

    // For the owner's destructor: from here on the run no longer touches its owner.
    void forget() { owner_ = nullptr; }

    // Needs the path, and must come before the method is sent, or a quick transaction could emit
    // signals that nobody hears.
    void connectSignals()
    {
        QDBusConnection& bus = owner_->bus_;
        // SLOT strings are matched at run time, so they must spell the slots' parameter types; a
        // change to a slot's signature needs the same change here and in disconnectSignals().
        bus.connect(service, path_, transactionInterface, QStringLiteral("Package"), this,
            SLOT(onPackage(uint, QString, QString)));
        bus.connect(service, path_, transactionInterface, QStringLiteral("ErrorCode"), this,
            SLOT(onErrorCode(uint, QString)));
        bus.connect(service, path_, transactionInterface, QStringLiteral("Finished"), this,
            SLOT(onFinished(uint, uint)));
        connected_ = true;
    }

public slots:
    // Keeps one reported package. An empty onlyName_ keeps every readable id; otherwise whole
    // names are compared, so with "app" the id "app;1.2;amd64;repo" is kept and
    // "app-data;1.2;amd64;repo" is passed over.
    void onPackage(uint info, const QString& id, const QString& summary)
    {
        Q_UNUSED(summary);
        auto ref = PackageKitErrors::parsePackageId(id);
        if (!ref) {
            applog::error("PackageKit sent a package id that does not parse: " + id.toStdString());
            // Only noted here. The transaction runs on until Finished, which then reports this
            // error in place of the packages.
            if (!error_)
                error_ = PackageError { PackageKitErrors::domain, 0,
                    QStringLiteral("The update's version could not be read."), QStringLiteral("package id: ") + id };
            return;
        }
        if (!onlyName_.isEmpty() && ref->name != onlyName_)
            return;
        // A held-back update is still reported, with this mark, so the caller can tell it from
        // having no update.
        ref->blocked = info == PackageKitErrors::infoBlocked;
        packages_.push_back(*ref);
    }

    void onErrorCode(uint code, const QString& details)
    {
        applog::error("PackageKit error " + std::to_string(code) + ": " + details.toStdString());
        // The first error is kept, and later ones are just logged. The run does not end until
        // Finished arrives.
        if (!error_)
            error_ = PackageKitErrors::fromErrorCode(code, details);
    }

    // A stored error outranks the exit kind because it says more: exit 3 after an error code
    // reports that error, while exit 3 alone goes through fromExit(3). Packages are handed over
    // only for exit 1 with no error stored.
    void onFinished(uint exit, uint runtime)
    {
        Q_UNUSED(runtime);
        PackageOutcome outcome;
        if (error_)
            outcome.error = error_;
        else if (exit != PackageKitErrors::exitSuccess)
            outcome.error = PackageKitErrors::fromExit(exit);
        else
            outcome.packages = packages_;
        finish(outcome);
    }

private:
    void disconnectSignals()
    {
        // Runs that need no transaction never subscribe, and after forget() there is no owner
        // whose bus could be used.
        if (!connected_ || !owner_)
            return;
        QDBusConnection& bus = owner_->bus_;
        bus.disconnect(service, path_, transactionInterface, QStringLiteral("Package"), this,
            SLOT(onPackage(uint, QString, QString)));
        bus.disconnect(service, path_, transactionInterface, QStringLiteral("ErrorCode"), this,
            SLOT(onErrorCode(uint, QString)));
        bus.disconnect(service, path_, transactionInterface, QStringLiteral("Finished"), this,
            SLOT(onFinished(uint, uint)));
        connected_ = false;
    }

    // Null after forget(), so code that can run during the owner's destruction tests it first.
    PackageKitUpdates* owner_;
    QString onlyName_;
    Done done_;
    // Empty until CreateTransaction has answered, and for good in runs that need no transaction;
    // cancel() and daemonLeft() rely on this.
    QString path_;
    std::vector<PackageRef> packages_;
    std::optional<PackageError> error_;
    bool connected_ = false;
    // Set by finish() or cancel() and not cleared again; after that, both do nothing.
    bool over_ = false;
};

namespace {

// The caller's handle: dropping it or cancelling it stops the run.
class RunHandle final : public PackageTransaction {
public:
    explicit RunHandle(PackageKitUpdates::Run* run) : run_(run) {}
    ~RunHandle() override { cancel(); }
    void cancel() override
    {
        // A finished run may still exist while it waits for its deferred deletion, hence the test
        // of over(). Once it is deleted, the QPointer reads null.
        if (run_ && !run_->over())
            run_->cancel();
        run_.clear();
    }

private:
    QPointer<PackageKitUpdates::Run> run_;
};

} // namespace

// watcher_ is built from bus_, so bus_ has to stay declared before it. Nothing is asked of the
// daemon here: reachable_ stays false until a probe or a bus signal changes it.
PackageKitUpdates::PackageKitUpdates(QDBusConnection bus, QObject* parent)
    : PackageUpdates(parent), bus_(std::move(bus)),
      watcher_(service, bus_, QDBusServiceWatcher::WatchForRegistration | QDBusServiceWatcher::WatchForUnregistration)
{
    connect(&watcher_, &QDBusServiceWatcher::serviceRegistered, this, [this] { setReachable(true); });
    connect(&watcher_, &QDBusServiceWatcher::serviceUnregistered, this, [this] { daemonLeft(); });
}

PackageKitUpdates::~PackageKitUpdates()
{
    *alive_ = false;
    // Runs still waiting end with us: no answer can reach them any more.
    const std::set<Run*> running = running_;
    for (Run* run : running) {
        // Has to come before the delete, so that the run's destructor leaves running_ alone. The
        // callbacks are not called, and handles that outlive this object find their QPointer null.
        run->forget();
        delete run;
    }
}

void PackageKitUpdates::setReachable(bool value)
{
    if (value == reachable_)
        return;
    // Stored before the signal goes out, so a listener that calls reachable() reads the new value.
    reachable_ = value;
    emit reachableChanged();
}

void PackageKitUpdates::daemonLeft()
{
    // Runs end one by one and each one's `done` may start another: work on a copy.
    const std::set<Run*> running = running_;
    for (Run* run : running) {
        // A pointer from the copy may be stale by now, so it is looked up in the live set before
        // use. Runs without a path have no transaction to lose; the answers to their pending calls
        // end them.
        if (running_.count(run) && !run->path().isEmpty())
            run->finish({ PackageKitErrors::daemonGone(), {} });
    }
    // PackageKit also leaves the bus when it idles; it is back at the next call if the bus can
    // still start it.
    if (!bus_.isConnected()) {
        setReachable(false);
        return;
    }
    // reachable_ keeps its value until this answer arrives, so a daemon that merely went idle and
    // can be started again causes no reachableChanged.
    auto* call = new QDBusPendingCallWatcher(bus_.interface()->asyncCall(QStringLiteral("ListActivatableNames")), this);
    connect(call, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* w) {
        w->deleteLater();
        QDBusPendingReply<QStringList> reply = *w;
        setReachable(!reply.isError() && reply.value().contains(service));
    });
}

// Reads a property just to see whether PackageKit answers; the version itself is not used. Success
// is an outcome with neither error nor packages.
std::unique_ptr<PackageTransaction> PackageKitUpdates::probe(Done done)
{
    auto* run = new Run(*this, QString(), std::move(done));
    auto handle = std::make_unique<RunHandle>(run);
    if (!bus_.isConnected()) {
        const PackageError error { QStringLiteral("org.freedesktop.DBus.Error.NoServer"), 0,
            QStringLiteral("The system bus is not running."), bus_.lastError().message() };
        // Queued, so that the caller holds the handle before `done` runs. If the run is cancelled
        // in between, finish() ignores the call.
        QMetaObject::invokeMethod(run, [this, run, error] {
            setReachable(false);
            run->finish({ error, {} });
        }, Qt::QueuedConnection);
        return handle;
    }
    QDBusMessage get = QDBusMessage::createMethodCall(service, rootPath, QStringLiteral("org.freedesktop.DBus.Properties"),
        QStringLiteral("Get"));
    get << rootInterface << QStringLiteral("VersionMajor");
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(get), run);
    connect(watcher, &QDBusPendingCallWatcher::finished, run, [this, run](QDBusPendingCallWatcher* w) {
        w->deleteLater();
        const QDBusPendingReply<QVariant> reply = *w;
        if (reply.isError()) {
            // Updated before finish(), so that `done` already sees the new reachable().
            setReachable(false);
            run->finish({ busError(reply.error(), QStringLiteral("PackageKit is not available on this computer.")), {} });
            return;
        }
        setReachable(true);
        run->finish({});
    });
    return handle;
}

// Takes two round trips: CreateTransaction returns an object path, then the hints and the method
// are sent to that path. The outcome comes from the transaction's signals; the replies to these
// calls matter only when they are errors.
std::unique_ptr<PackageTransaction> PackageKitUpdates::start(const QString& method, const QVariantList& arguments,
    const QString& onlyName, Interaction interaction, Done done)
{
    auto* run = new Run(*this, onlyName, std::move(done));
    auto handle = std::make_unique<RunHandle>(run);
    const QString failed = QStringLiteral("The package manager did not accept the request.");
    auto* create = new QDBusPendingCallWatcher(
        bus_.asyncCall(QDBusMessage::createMethodCall(service, rootPath, rootInterface, QStringLiteral("CreateTransaction"))), run);
    connect(create, &QDBusPendingCallWatcher::finished, run, [this, run, method, arguments, interaction, failed](QDBusPendingCallWatcher* w) {
        w->deleteLater();
        const QDBusPendingReply<QDBusObjectPath> reply = *w;
        if (reply.isError()) {
            run->finish({ busError(reply.error(), QStringLiteral("PackageKit is not available on this computer.")), {} });
            return;
        }
        run->setPath(reply.value().path());
        run->connectSignals();
        // Only an install the user asked for waits for their answer to the desktop's password dialog.
        const bool interactive = interaction == Interaction::mayAsk;
        QDBusMessage hints = QDBusMessage::createMethodCall(service, run->path(), transactionInterface, QStringLiteral("SetHints"));
        // The two hints are opposites: mayAsk sends interactive=true with background=false, and
        // never sends interactive=false with background=true.
        hints << QStringList { interactive ? QStringLiteral("interactive=true") : QStringLiteral("interactive=false"),
            interactive ? QStringLiteral("background=false") : QStringLiteral("background=true") };
        // The reply is not watched, so a daemon that rejects the hints does not end the run.
        bus_.asyncCall(hints);
        QDBusMessage call = QDBusMessage::createMethodCall(service, run->path(), transactionInterface, method);
        call.setArguments(arguments);
        // Messages of one connection arrive in order: the hints are set before the call runs.
        auto* started = new QDBusPendingCallWatcher(bus_.asyncCall(call), run);
        connect(started, &QDBusPendingCallWatcher::finished, run, [run, failed](QDBusPendingCallWatcher* s) {
            s->deleteLater();
            const QDBusPendingReply<> answer = *s;
            // A good reply only means the method was accepted; the result follows with Finished.
            if (answer.isError())
                run->finish({ busError(answer.error(), failed), {} });
        });
    });
    return handle;
}

std::unique_ptr<PackageTransaction> PackageKitUpdates::refreshCache(Done done)
{
    // The argument is PackageKit's `force`: false lets it keep cached data that is still valid.
    return start(QStringLiteral("RefreshCache"), { QVariant::fromValue(false) }, QString(), Interaction::never, std::move(done));
}

std::unique_ptr<PackageTransaction> PackageKitUpdates::findUpdate(const QString& name, Done done)
{
    // PackageKit is asked for all updates, and onPackage picks out the name; no match gives an
    // empty list without an error. The cast matters because the QVariant's C++ type decides the
    // D-Bus type, here an unsigned 64-bit number.
    return start(QStringLiteral("GetUpdates"), { QVariant::fromValue(static_cast<qulonglong>(PackageKitErrors::filterNone)) },
        name, Interaction::never, std::move(done));
}

std::unique_ptr<PackageTransaction> PackageKitUpdates::download(const QStringList& packageIds, Done done)
{
    // The bits combine to 2 | 8 = 10. The method is the one install() uses; the download bit is
    // what keeps it from installing.
    const auto flags = static_cast<qulonglong>(PackageKitErrors::onlyTrusted | PackageKitErrors::onlyDownload);
    return start(QStringLiteral("UpdatePackages"), { QVariant::fromValue(flags), QVariant::fromValue(packageIds) },
        QString(), Interaction::never, std::move(done));
}

std::unique_ptr<PackageTransaction> PackageKitUpdates::install(const QString& packageId, Interaction interaction, Done done)
{
    // Without the download bit the same method installs. This is the one caller of start() that
    // passes on the caller's choice about the password dialog.
    const auto flags = static_cast<qulonglong>(PackageKitErrors::onlyTrusted);
    return start(QStringLiteral("UpdatePackages"), { QVariant::fromValue(flags), QVariant::fromValue(QStringList { packageId }) },
        QString(), interaction, std::move(done));
}

// Asks two PolicyKit questions at once and reports them together. The run's own outcome is
// ignored, because the answers are collected in the shared InstallRights.
std::unique_ptr<PackageTransaction> PackageKitUpdates::installRights(RightsDone done)
{
    auto rights = std::make_shared<InstallRights>();
    auto* run = new Run(*this, QString(), [rights, done = std::move(done)](const PackageOutcome&) { done(*rights); });
    auto handle = std::make_unique<RunHandle>(run);
    auto answers = std::make_shared<int>(0);
    const auto record = [run, rights, answers](bool InstallRights::*right) {
        return [run, rights, answers, right](bool authorized) {
            (*rights).*right = authorized;
            // The answers may come in either order: the first makes the count 1 and waits, the
            // second makes it 2 and finishes. A question that fails still counts, since check()
            // then answers false.
            if (++*answers == 2)
                run->finish({});
        };
    };
    PolkitAuthority::check(bus_, PolkitAuthority::systemUpdate, run, record(&InstallRights::install));
    PolkitAuthority::check(bus_, PolkitAuthority::triggerOfflineUpdate, run, record(&InstallRights::offlineUpdate));
    return handle;
}

// `answered` gets the reply only when it is a normal one, and must itself finish the run or make
// the next call for it.
void PackageKitUpdates::callOffline(Run* run, QDBusMessage call, std::function<void(const QDBusMessage&)> answered)
{
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call), run);
    connect(watcher, &QDBusPendingCallWatcher::finished, run, [run, answered = std::move(answered)](QDBusPendingCallWatcher* w) {
        w->deleteLater();
        const QDBusMessage reply = w->reply();
        if (reply.type() != QDBusMessage::ReplyMessage) {
            run->finish({ busError(QDBusError(reply), QStringLiteral("The offline update is not available on this computer.")), {} });
            return;
        }
        answered(reply);
    });
}

std::unique_ptr<PackageTransaction> PackageKitUpdates::preparedUpdates(Done done)
{
    auto* run = new Run(*this, QString(), std::move(done));
    auto handle = std::make_unique<RunHandle>(run);
    // GetPrepared fails when nothing is prepared: ask first whether anything is.
    QDBusMessage get = QDBusMessage::createMethodCall(service, rootPath, QStringLiteral("org.freedesktop.DBus.Properties"),
        QStringLiteral("Get"));
    get << offlineInterface << QStringLiteral("UpdatePrepared");
    callOffline(run, get, [this, run](const QDBusMessage& reply) {
        // Properties.Get wraps its value in a variant. A reply without a usable value converts to
        // false and so reads as nothing prepared.
        const bool prepared = reply.arguments().value(0).value<QDBusVariant>().variant().toBool();
        if (!prepared) {
            // Nothing prepared is a success with an empty list, not an error.
            run->finish({});
            return;
        }
        callOffline(run, QDBusMessage::createMethodCall(service, rootPath, offlineInterface, QStringLiteral("GetPrepared")),
            [run](const QDBusMessage& ids) {
                PackageOutcome outcome;
                for (const QString& id : ids.arguments().value(0).toStringList()) {
                    // Another tool's id is kept as it stands, read or not.
                    const auto ref = PackageKitErrors::parsePackageId(id);
                    // An id such as "app;1" does not have four parts, so the whole text goes into
                    // the first field and the others stay empty.
                    outcome.packages.push_back(ref ? *ref : PackageRef { id, {}, {} });
                }
                run->finish(outcome);
            });
    });
    return handle;
}

std::unique_ptr<PackageTransaction> PackageKitUpdates::triggerOfflineUpdate(Done done)
{
    auto* run = new Run(*this, QString(), std::move(done));
    auto handle = std::make_unique<RunHandle>(run);
    QDBusMessage trigger = QDBusMessage::createMethodCall(service, rootPath, offlineInterface, QStringLiteral("Trigger"));
    // After installing at boot the computer restarts into the updated system.
    trigger << QStringLiteral("reboot");
    // Success means that the daemon accepted the trigger; this call itself neither installs nor
    // restarts.
    callOffline(run, trigger, [run](const QDBusMessage&) { run->finish({}); });
    return handle;
}

} // namespace sayloft

#include "PackageKitUpdates.moc"
