/*
 * Runs the update cycle as a chain of timed steps: refresh, find, read what is already prepared,
 * download, choose the install route, then offer the version through presentation_ and the
 * notifier. Each step goes through runStep, which passes on at most one outcome, and each branch
 * of the cycle ends in endCycle, which makes room for the next check. The offered update is
 * installed on request by installAndRelaunch or at exit by installOnQuit, both on a step slot of
 * their own. A ready presentation together with a filled pendingPackageId_ marks an update as
 * pending.
 */
#include "services/updates/UpdaterModel.h"

#include "platform/base/Clock.h"
#include "platform/base/Log.h"
#include "platform/base/XdgPaths.h"
#include "platform/SettingsFile.h"
#include "services/common/AppVersion.h"
#include "services/updates/PackageVersion.h"
#include "services/common/SettingsKeys.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

#include <algorithm>

namespace sayloft {

namespace {

// Leaves out the description, which the callers log in front of this text.
std::string printed(const PackageError& error)
{
    return ("domain=" + error.domain + " code=" + QString::number(error.code) + " " + error.details).toStdString();
}

} // namespace

UpdaterModel::UpdaterModel(SettingsFile& defaults, PackageUpdates& packages, DesktopNotifications& notifications, Config config)
    : defaults_(defaults), packages_(packages), config_(std::move(config))
{
    presentation_ = initialPresentation(defaults_, AppVersion::shortVersion());
    notifier_ = std::make_unique<UpdateReadyNotifier>(defaults_, notifications, AppVersion::shortVersion());
    std::weak_ptr<bool> alive = alive_;
    notifier_->onInstallAndRelaunch = [this, alive] {
        if (!alive.expired())
            installAndRelaunch();
    };
    connect(&packages_, &PackageUpdates::reachableChanged, this, &UpdaterModel::refreshCanCheck);
    // Last, because a cycle begun here ends up using notifier_. A start that fails at once emits
    // presentationChanged before an outside observer can be connected, so observers must also read
    // the current state.
    start();
}

UpdaterModel::~UpdaterModel()
{
    *alive_ = false;
    // Timers and answers point at these steps inside the object, so both are dropped while the
    // steps still exist.
    for (Step* step : { &cycleStep_, &installStep_ }) {
        if (step->timer)
            step->timer->cancel();
        step->transaction.reset();
    }
    if (cycleTimer_)
        cycleTimer_->cancel();
}

// An equal state emits nothing. A caller that needs a redraw for the same state emits the signal
// itself, as handleUpdateReady does.
void UpdaterModel::setPresentation(const UpdatePresentationState& state)
{
    if (state == presentation_)
        return;
    presentation_ = state;
    emit presentationChanged();
}

// Compares the stored version and then overwrites it, so a second call no longer sees the change.
// With 1.0 stored and 1.1 running the result is updated(1.1); the next launch finds 1.1 and gives
// current. With nothing stored there is no earlier version to have updated from. The test is for a
// difference, not for a higher number, so going back to an older version counts as well.
UpdatePresentationState UpdaterModel::initialPresentation(SettingsFile& defaults, const QString& runningVersion)
{
    const auto stored = defaults.stringValue(settingKeys::lastLaunchedPublicVersion.name);
    defaults.setString(settingKeys::lastLaunchedPublicVersion.name, runningVersion);
    if (stored && *stored != runningVersion)
        return UpdatePresentationState::updated(runningVersion);
    return UpdatePresentationState::current();
}

void UpdaterModel::start()
{
    if (!config_.runningFromPackage) {
        startFailed({ errorDomain, notFromPackageCode, QStringLiteral("Sayloft is not running from its installed package."),
            QStringLiteral("the running executable is not the one the %1 package installs").arg(config_.packageName) });
        return;
    }
    // The probe may use the cycle's slot because no cycle runs before it succeeds. A failed probe
    // leaves started_ false and schedules nothing.
    runStep(cycleStep_, "probe", probeLimitSeconds, [this](PackageUpdates::Done done) { return packages_.probe(std::move(done)); },
        [this](const PackageOutcome& outcome) {
            if (outcome.error) {
                startFailed(*outcome.error);
                return;
            }
            // A note left by an earlier failed start would be untrue from here on.
            removeStartErrorNote();
            startError_.reset();
            started_ = true;
            refreshCanCheck();
            runCycle();
        });
}

// The log and the note get the technical details; the presentation gets a fixed message.
void UpdaterModel::startFailed(const PackageError& error)
{
    applog::error("PackageKit updater failed to start: " + error.description.toStdString() + " \u2014 " + printed(error));
    writeStartErrorNote(error);
    startError_ = error;
    setPresentation(UpdatePresentationState::error(unavailableMessage));
}

// canCheck_ is derived from four conditions, so this must follow every change of started_,
// cycleRunning_ or installRunning_. Changes of reachability arrive through the signal connected in
// the constructor.
void UpdaterModel::refreshCanCheck()
{
    const bool value = started_ && packages_.reachable() && !cycleRunning_ && !installRunning_;
    if (value == canCheck_)
        return;
    canCheck_ = value;
    emit canCheckChanged();
}

// Keeps at most one timer pending: a new one replaces the old. Since runCycle calls this, the
// interval counts from the start of the latest cycle, also one the user started.
void UpdaterModel::scheduleCycle()
{
    if (cycleTimer_)
        cycleTimer_->cancel();
    std::weak_ptr<bool> alive = alive_;
    cycleTimer_ = clock().schedule(cycleIntervalSeconds, [this, alive] {
        if (alive.expired())
            return;
        if (cycleRunning_ || installRunning_) {
            scheduleCycle(); // a check the user started is running: the next one in 24 h
            return;
        }
        runCycle();
    });
}

void UpdaterModel::checkForUpdates()
{
    if (!canCheck_)
        return;
    // Remembered until the cycle ends, where it decides whether an error is shown or just logged.
    manualCheckInProgress_ = true;
    // An update already on offer stays visible and installable during the check.
    if (!presentation_.is(UpdatePresentationState::Kind::ready))
        setPresentation(UpdatePresentationState::checking());
    runCycle();
}

void UpdaterModel::runCycle()
{
    // Set before the first step begins, so canCheck_ turns false and a second check cannot take
    // over the slot.
    cycleRunning_ = true;
    refreshCanCheck();
    // Scheduled at the start, not the end, so a cycle that fails still has a successor.
    scheduleCycle();
    runStep(cycleStep_, "refresh", refreshLimitSeconds,
        [this](PackageUpdates::Done done) { return packages_.refreshCache(std::move(done)); },
        [this](const PackageOutcome& outcome) {
            // A user the policy does not let refresh (no active local session) still finds
            // updates in the lists the system refreshes on its own.
            if (outcome.error && outcome.error->refusedByPolicy)
                applog::info("refreshing the package lists was refused; looking in the lists as they are");
            if (outcome.error && !outcome.error->refusedByPolicy)
                endCycle(outcome.error);
            else
                findUpdate();
        });
}

void UpdaterModel::findUpdate()
{
    runStep(cycleStep_, "find", findLimitSeconds,
        [this](PackageUpdates::Done done) { return packages_.findUpdate(config_.packageName, std::move(done)); },
        [this](const PackageOutcome& outcome) {
            if (outcome.error) {
                endCycle(outcome.error);
                return;
            }
            // Points into outcome.packages and is valid only inside this callback.
            const PackageRef* found = nullptr;
            for (const PackageRef& package : outcome.packages) {
                if (package.name != config_.packageName)
                    continue;
                // Held back by the package manager: it could not be installed, so it is not fetched.
                if (package.blocked) {
                    applog::info("update " + package.id.toStdString() + " is held back by the package manager; not downloading it");
                    continue;
                }
                // The loop goes on, so with several matches the last one that is not blocked wins.
                found = &package;
            }
            if (!found) {
                endCycle(std::nullopt);
                return;
            }
            const auto version = PackageVersion::displayVersion(found->version);
            // An update whose version cannot be shown ends the cycle before anything is
            // downloaded.
            if (!version) {
                endCycle(PackageError { errorDomain, 2, QStringLiteral("The update's version could not be read."),
                    QStringLiteral("package version: ") + found->version });
                return;
            }
            downloadUpdate(*found, *version);
        });
}

void UpdaterModel::downloadUpdate(const PackageRef& package, const QString& version)
{
    // Copied, because the reference points into an outcome that the later callbacks may outlive.
    const QString id = package.id;
    // A download becomes the whole prepared offline update: what other tools prepared is read
    // first and downloaded with it, so it is never dropped. When it cannot be read, nothing is
    // downloaded.
    runStep(cycleStep_, "prepared", offlineLimitSeconds,
        [this](PackageUpdates::Done done) { return packages_.preparedUpdates(std::move(done)); },
        [this, id, version](const PackageOutcome& prepared) {
            if (prepared.error) {
                endCycle(prepared.error);
                return;
            }
            // With another package and an older download of this one prepared, the list becomes
            // the other package's id followed by the new id. Other packages are told apart by
            // name, and duplicates are dropped by id.
            QStringList ids;
            for (const PackageRef& other : prepared.packages) {
                // An older download of this package gives way to the new one.
                if (other.name != config_.packageName && !ids.contains(other.id))
                    ids << other.id;
            }
            ids << id;
            runStep(cycleStep_, "download", downloadLimitSeconds,
                [this, ids](PackageUpdates::Done done) { return packages_.download(ids, std::move(done)); },
                [this, id, version](const PackageOutcome& outcome) {
                    if (outcome.error) {
                        endCycle(outcome.error);
                        return;
                    }
                    chooseRoute(id, version);
                });
        });
}

void UpdaterModel::chooseRoute(const QString& packageId, const QString& version)
{
    // A PackageOutcome has no room for the rights, so they travel beside it in an object both
    // halves of the step share. It also stays valid for an answer that comes after the time limit.
    auto rights = std::make_shared<InstallRights>();
    runStep(cycleStep_, "policy", policyLimitSeconds,
        [this, rights](PackageUpdates::Done done) {
            return packages_.installRights([rights, done = std::move(done)](const InstallRights& answer) {
                *rights = answer;
                // An empty outcome means success. It must follow the assignment, because done runs
                // the next half, which reads the rights.
                done({});
            });
        },
        [this, rights, packageId, version](const PackageOutcome& outcome) {
            // A policy that does not answer in time allows nothing.
            route_ = UpdateInstallRoutes::choose(outcome.error ? InstallRights {} : *rights);
            // Indexed by the enum's value, so the order must match UpdateInstallRoute: atQuit is
            // 0, atRestart 1, whenAsked 2.
            const char* routes[] = { "installs at quit", "installs at the next restart", "installs when asked, with a password" };
            applog::info("update " + version.toStdString() + " downloaded; " + routes[static_cast<int>(route_)]);
            std::weak_ptr<bool> alive = alive_;
            // Set before handleUpdateReady, like route_, because that call emits
            // presentationChanged and an observer may then ask hasPendingUpdate or quitHasWork. A
            // newer download replaces the earlier id here.
            pendingPackageId_ = packageId;
            handleUpdateReady(version, [this, alive, packageId, version] {
                if (!alive.expired())
                    install(packageId, version);
            });
            // The presentation is ready by now, so ending the cycle leaves it as it is.
            endCycle(std::nullopt);
        });
}

// The single exit of a cycle, with or without an error. Finding no update is not an error and
// arrives as nullopt.
void UpdaterModel::endCycle(const std::optional<PackageError>& error)
{
    cycleRunning_ = false;
    if (error)
        applog::error("update cycle failed: " + error->description.toStdString() + " \u2014 " + printed(*error));
    refreshCanCheck();
    handleCycleFinished(error);
}

// Replaces the handler of an earlier offer, so a click installs the package downloaded last.
void UpdaterModel::handleUpdateReady(const QString& version, std::function<void()> install)
{
    manualCheckInProgress_ = false;
    immediateInstallHandler_ = std::move(install);
    installProblem_.clear();
    const auto ready = UpdatePresentationState::ready(version);
    // The same version again may come with another route or without the last problem: redrawn.
    if (presentation_ == ready)
        emit presentationChanged();
    else
        setPresentation(ready);
    // Called for every finished download; the notifier drops a version it has already announced.
    notifier_->notify(version, route_);
}

void UpdaterModel::handleCycleFinished(const std::optional<PackageError>& error)
{
    const bool wasManual = manualCheckInProgress_;
    manualCheckInProgress_ = false;
    // A later failed or empty check does not take away an update that is already downloaded.
    if (presentation_.is(UpdatePresentationState::Kind::ready))
        return;
    // A failed check of the user's own shows its error; a failed background check changes nothing
    // on screen.
    if (error && wasManual) {
        setPresentation(UpdatePresentationState::error(error->description));
        return;
    }
    // Only the checking state is put back, so a message such as updated survives a background
    // check.
    if (presentation_.is(UpdatePresentationState::Kind::checking))
        setPresentation(UpdatePresentationState::current());
}

void UpdaterModel::installAndRelaunch()
{
    if (!immediateInstallHandler_)
        return;
    // The handler stays set after its first use, so this test is what stops a second click: the
    // first one has already moved the state to installing.
    if (!presentation_.is(UpdatePresentationState::Kind::ready))
        return;
    installProblem_.clear();
    setPresentation(UpdatePresentationState::installing(presentation_.value));
    immediateInstallHandler_();
}

// Both halves are needed. During an install on request the id is still set but the state is not
// ready; after an install at quit the state still says ready but the id is empty.
bool UpdaterModel::hasPendingUpdate() const
{
    return presentation_.is(UpdatePresentationState::Kind::ready) && !pendingPackageId_.isEmpty();
}

// Answers without starting anything. An update that needs a password is pending, yet gives
// quitting nothing to do.
bool UpdaterModel::quitHasWork() const
{
    return hasPendingUpdate() && route_ != UpdateInstallRoute::whenAsked;
}

// `done` may be called before this returns, when nothing is pending or the update is left as it
// is; otherwise it follows the package manager's answer or the time limit.
void UpdaterModel::installOnQuit(std::function<void(QuitOutcome)> done)
{
    if (!hasPendingUpdate()) {
        done(QuitOutcome::nothingPending);
        return;
    }
    const QString version = presentation_.value;
    // The state stays ready while an install at quit runs, so a second call gets this far and must
    // not start another install.
    if (installRunning_ || route_ == UpdateInstallRoute::whenAsked) {
        if (route_ == UpdateInstallRoute::whenAsked)
            applog::info("update " + version.toStdString() + " stays offered: installing it needs a password");
        done(QuitOutcome::leftPending);
        return;
    }
    const QString packageId = pendingPackageId_;
    installRunning_ = true;
    refreshCanCheck();
    if (route_ == UpdateInstallRoute::atRestart) {
        handToOfflineUpdate(version, packageId, std::move(done));
        return;
    }
    applog::info("installing update " + version.toStdString() + " at quit");
    // Nobody is left to answer a password dialog: an install that needs one fails instead.
    runStep(installStep_, "install at quit", quitInstallLimitSeconds,
        [this, packageId](PackageUpdates::Done next) {
            return packages_.install(packageId, PackageUpdates::Interaction::never, std::move(next));
        },
        [this, version, done = std::move(done)](const PackageOutcome& outcome) {
            quitStepEnded(version, outcome, QuitOutcome::installed, done);
        });
}

void UpdaterModel::handToOfflineUpdate(const QString& version, const QString& packageId, std::function<void(QuitOutcome)> done)
{
    // Another tool may have prepared a download of its own since ours: only a prepared update
    // that still holds ours is triggered, and it is triggered as it stands.
    runStep(installStep_, "prepared at quit", offlineLimitSeconds,
        [this](PackageUpdates::Done next) { return packages_.preparedUpdates(std::move(next)); },
        [this, version, packageId, done = std::move(done)](const PackageOutcome& prepared) {
            // Compared by the full id, not by name, so another prepared version of the same
            // package does not count as ours.
            const bool holdsOurs = std::any_of(prepared.packages.begin(), prepared.packages.end(),
                [&packageId](const PackageRef& package) { return package.id == packageId; });
            if (prepared.error || !holdsOurs) {
                // Both outcomes passed here carry an error, so `done` gets leftPending and the
                // success value goes unused.
                quitStepEnded(version,
                    prepared.error ? prepared : PackageOutcome { PackageError { errorDomain, 4, QStringLiteral("The prepared offline update no longer holds this update."), packageId }, {} },
                    QuitOutcome::atRestart, done);
                return;
            }
            applog::info("handing update " + version.toStdString() + " to the offline update at quit");
            runStep(installStep_, "offline update at quit", offlineLimitSeconds,
                [this](PackageUpdates::Done next) { return packages_.triggerOfflineUpdate(std::move(next)); },
                [this, version, done](const PackageOutcome& outcome) { quitStepEnded(version, outcome, QuitOutcome::atRestart, done); });
        });
}

// Common end of both quit routes; `success` is reported only when the outcome has no error. On
// failure the id and the ready state are left alone, which keeps the update pending.
void UpdaterModel::quitStepEnded(const QString& version, const PackageOutcome& outcome, QuitOutcome success,
    const std::function<void(QuitOutcome)>& done)
{
    installRunning_ = false;
    refreshCanCheck();
    if (outcome.error) {
        // Still downloaded: offered again, and tried again at the next quit.
        applog::error("update " + version.toStdString() + " at quit failed: "
            + outcome.error->description.toStdString() + " \u2014 " + printed(*outcome.error));
        done(QuitOutcome::leftPending);
        return;
    }
    if (success == QuitOutcome::installed) {
        applog::info("installed update " + version.toStdString() + " at quit");
        // With the id empty, hasPendingUpdate turns false and a further quit request does not
        // install again. After a hand-over to the offline update the id stays, since the package
        // is not installed yet.
        pendingPackageId_.clear();
    } else {
        applog::info("update " + version.toStdString() + " installs at the next restart");
    }
    done(success);
}

// Reached through the handler that handleUpdateReady stores. Unlike the install at quit it may ask
// for a password, because the user is there to answer.
void UpdaterModel::install(const QString& packageId, const QString& version)
{
    installRunning_ = true;
    refreshCanCheck();
    applog::info("installing update " + version.toStdString());
    runStep(installStep_, "install", installLimitSeconds,
        [this, packageId](PackageUpdates::Done done) {
            return packages_.install(packageId, PackageUpdates::Interaction::mayAsk, std::move(done));
        },
        [this, version](const PackageOutcome& outcome) {
            installRunning_ = false;
            refreshCanCheck();
            if (outcome.error) {
                applog::error("installing update " + version.toStdString() + " failed: "
                    + outcome.error->description.toStdString() + " \u2014 " + printed(*outcome.error));
                // Refused, cancelled or failed: the download is still there, offered as before.
                installProblem_ = outcome.error->description;
                // Comes after installProblem_ is set, so an observer of the signal finds the
                // reason. pendingPackageId_ is still filled, so the update can also be installed
                // at quit if its route allows it.
                setPresentation(UpdatePresentationState::ready(version));
                return;
            }
            pendingPackageId_.clear();
            applog::info("installed update " + version.toStdString() + "; reopening");
            // The new version is installed either way; without a relaunch the user reopens it.
            if (!config_.relaunch || !config_.relaunch())
                setPresentation(UpdatePresentationState::error(reopenByHandMessage));
        });
}

// Starts one asynchronous request with a time limit and hands `next` either its answer or a
// timeout error, whichever comes first. The generation number decides: a step started as 5 raises
// it to 6 when it ends, so the loser, still holding 5, does nothing. Starting another step on the
// same slot outdates the earlier one in the same way, and its `next` is then not called.
void UpdaterModel::runStep(Step& step, const char* name, double limit,
    std::function<std::unique_ptr<PackageTransaction>(PackageUpdates::Done)> begin, std::function<void(const PackageOutcome&)> next)
{
    const uint64_t generation = ++step.generation;
    std::weak_ptr<bool> alive = alive_;
    Step* slot = &step;
    const std::string stepName = name;
    // Set before the request begins, so the answer finds a timer to cancel. Here and in the
    // answer, alive is tested before slot, which points into this object.
    step.timer = clock().schedule(limit, [alive, slot, generation, next, stepName, limit] {
        if (alive.expired() || slot->generation != generation)
            return;
        ++slot->generation;
        // Dropping the handle cancels the transaction; its late answer is not delivered.
        slot->transaction.reset();
        next({ PackageError { errorDomain, 3, QStringLiteral("The package manager did not answer in time."),
                   QString::fromStdString(stepName) + QStringLiteral(" took longer than %1 s").arg(limit) },
            {} });
    });
    step.transaction = begin([alive, slot, generation, next](const PackageOutcome& outcome) {
        if (alive.expired() || slot->generation != generation)
            return;
        // Raised before `next` runs, because `next` often starts the following step on this same
        // slot and takes a new number. The finished handle stays in the slot until another
        // replaces it.
        ++slot->generation;
        if (slot->timer)
            slot->timer->cancel();
        next(outcome);
    });
}

// Best effort: a folder or file that cannot be written is passed over, as startFailed has already
// logged the error. An empty folder setting turns the note off.
void UpdaterModel::writeStartErrorNote(const PackageError& error)
{
    if (config_.noteFolder.isEmpty())
        return;
    xdg::makePath(config_.noteFolder);
    // Written to a temporary file and put in place by commit, so a failed write leaves an earlier
    // note whole.
    QSaveFile file(QDir(config_.noteFolder).filePath(noteFileName));
    if (!file.open(QIODevice::WriteOnly))
        return;
    const QString text = QStringLiteral("The PackageKit updater failed to start.\n")
        + QStringLiteral("domain=%1 code=%2\n").arg(error.domain).arg(error.code)
        + error.description + QLatin1Char('\n')
        + QStringLiteral("userInfo=") + error.details + QLatin1Char('\n');
    file.write(text.toUtf8());
    file.commit();
}

void UpdaterModel::removeStartErrorNote()
{
    if (config_.noteFolder.isEmpty())
        return;
    // When there is no note, remove just returns false, so a first successful start needs no test.
    QFile::remove(QDir(config_.noteFolder).filePath(noteFileName));
}

} // namespace sayloft
