/*
 * Runs updates through the package manager: one probe, then cycles of refresh, find and download,
 * each begun from the answer to the one before, and later an install. runStep carries these calls
 * and gives each a time limit, so a silent package manager becomes an ordinary error. The
 * presentation is what the user sees, while cycleRunning_ and installRunning_ say what is in
 * progress; refreshCanCheck has to run after either changes. Cycle and install use separate Step
 * slots, so starting an install leaves a running check's answer valid.
 */
#include "services/UpdaterModel.h"

#include "platform/base/Clock.h"
#include "platform/base/Log.h"
#include "platform/base/XdgPaths.h"
#include "platform/SettingsFile.h"
#include "services/AppVersion.h"
#include "services/PackageVersion.h"
#include "services/SettingsKeys.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

namespace sayloft {

namespace {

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
    // Callbacks hold only a weak reference to alive_, so one that arrives after the model is gone
    // finds it expired and does nothing.
    std::weak_ptr<bool> alive = alive_;
    notifier_->onInstallAndRelaunch = [this, alive] {
        if (!alive.expired())
            installAndRelaunch();
    };
    connect(&packages_, &PackageUpdates::reachableChanged, this, &UpdaterModel::refreshCanCheck);
    start();
}

UpdaterModel::~UpdaterModel()
{
    *alive_ = false;
    for (Step* step : { &cycleStep_, &installStep_ }) {
        if (step->timer)
            step->timer->cancel();
        step->transaction.reset();
    }
    if (cycleTimer_)
        cycleTimer_->cancel();
}

void UpdaterModel::setPresentation(const UpdatePresentationState& state)
{
    if (state == presentation_)
        return;
    presentation_ = state;
    emit presentationChanged();
}

// The stored version is read before it is overwritten. With "1.2" stored and "1.3" running the
// result is updated, and the next launch finds "1.3" and gives current. A first launch has nothing
// stored and gives current. The test is plain inequality, so going back to an older version counts
// as updated too.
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
    // No cycle begins until the probe succeeds: after a failure started_ stays false, which keeps
    // canCheck_ false and makes checkForUpdates return at once.
    runStep(cycleStep_, "probe", probeLimitSeconds, [this](PackageUpdates::Done done) { return packages_.probe(std::move(done)); },
        [this](const PackageOutcome& outcome) {
            if (outcome.error) {
                startFailed(*outcome.error);
                return;
            }
            removeStartErrorNote();
            startError_.reset();
            started_ = true;
            refreshCanCheck();
            runCycle();
        });
}

void UpdaterModel::startFailed(const PackageError& error)
{
    applog::error("PackageKit updater failed to start: " + error.description.toStdString() + " \u2014 " + printed(error));
    writeStartErrorNote(error);
    startError_ = error;
    setPresentation(UpdatePresentationState::error(unavailableMessage));
}

void UpdaterModel::refreshCanCheck()
{
    const bool value = started_ && packages_.reachable() && !cycleRunning_ && !installRunning_;
    if (value == canCheck_)
        return;
    canCheck_ = value;
    emit canCheckChanged();
}

void UpdaterModel::scheduleCycle()
{
    // At most one timer is pending. A manual check replaces it as well, so the next automatic
    // check comes a full interval after the latest one began.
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
    manualCheckInProgress_ = true;
    // An update already offered stays on offer while the check runs; switching to checking would
    // make installAndRelaunch and installOnQuit refuse it.
    if (!presentation_.is(UpdatePresentationState::Kind::ready))
        setPresentation(UpdatePresentationState::checking());
    runCycle();
}

void UpdaterModel::runCycle()
{
    cycleRunning_ = true;
    refreshCanCheck();
    // Armed before the outcome is known, so a failed cycle is still followed by another.
    scheduleCycle();
    runStep(cycleStep_, "refresh", refreshLimitSeconds,
        [this](PackageUpdates::Done done) { return packages_.refreshCache(std::move(done)); },
        [this](const PackageOutcome& outcome) {
            if (outcome.error)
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
            const PackageRef* found = nullptr;
            for (const PackageRef& package : outcome.packages) {
                // If several entries carry the name, the last one wins. The pointer leads into
                // outcome and is used only within this callback.
                if (package.name == config_.packageName)
                    found = &package;
            }
            if (!found) {
                endCycle(std::nullopt);
                return;
            }
            const auto version = PackageVersion::displayVersion(found->version);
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
    // Copied because the package belongs to the find step's outcome, while the lambdas below run
    // later.
    const QString id = package.id;
    runStep(cycleStep_, "download", downloadLimitSeconds,
        [this, id](PackageUpdates::Done done) { return packages_.download(id, std::move(done)); },
        [this, id, version](const PackageOutcome& outcome) {
            if (outcome.error) {
                endCycle(outcome.error);
                return;
            }
            std::weak_ptr<bool> alive = alive_;
            // The id is set before the ready state, so hasPendingUpdate is already true when
            // presentationChanged is sent. handleUpdateReady comes before endCycle because
            // handleCycleFinished leaves a ready state alone but would first turn checking into
            // current.
            pendingPackageId_ = id;
            handleUpdateReady(version, [this, alive, id, version] {
                if (!alive.expired())
                    install(id, version);
            });
            endCycle(std::nullopt);
        });
}

void UpdaterModel::endCycle(const std::optional<PackageError>& error)
{
    cycleRunning_ = false;
    if (error)
        applog::error("update cycle failed: " + error->description.toStdString() + " \u2014 " + printed(*error));
    refreshCanCheck();
    handleCycleFinished(error);
}

void UpdaterModel::handleUpdateReady(const QString& version, std::function<void()> install)
{
    manualCheckInProgress_ = false;
    immediateInstallHandler_ = std::move(install);
    setPresentation(UpdatePresentationState::ready(version));
    notifier_->notify(version);
}

// Only the failure of a check the user asked for is shown; a background failure is just logged by
// endCycle. Without an error to show, only checking returns to current, so an updated or error
// state survives a background cycle that finds nothing.
void UpdaterModel::handleCycleFinished(const std::optional<PackageError>& error)
{
    const bool wasManual = manualCheckInProgress_;
    manualCheckInProgress_ = false;
    if (presentation_.is(UpdatePresentationState::Kind::ready))
        return;
    if (error && wasManual) {
        setPresentation(UpdatePresentationState::error(error->description));
        return;
    }
    if (presentation_.is(UpdatePresentationState::Kind::checking))
        setPresentation(UpdatePresentationState::current());
}

// The ready test stops a second request, since the first moves the state to installing. After a
// failed install the state is error, so the handler, though still set, does not run until another
// cycle reports ready.
void UpdaterModel::installAndRelaunch()
{
    if (!immediateInstallHandler_)
        return;
    if (!presentation_.is(UpdatePresentationState::Kind::ready))
        return;
    setPresentation(UpdatePresentationState::installing(presentation_.value));
    immediateInstallHandler_();
}

// Both parts are needed: the id outlives a failed install, while the ready state outlives a
// successful install at quit, which clears only the id.
bool UpdaterModel::hasPendingUpdate() const
{
    return presentation_.is(UpdatePresentationState::Kind::ready) && !pendingPackageId_.isEmpty();
}

// Calls done with false at once when no update is waiting or an install is already running.
// Otherwise done is called once the package manager answers or the time limit passes, so the
// caller must be ready for both an immediate and a later call.
void UpdaterModel::installOnQuit(std::function<void(bool installed)> done)
{
    if (!hasPendingUpdate() || installRunning_) {
        done(false);
        return;
    }
    const QString version = presentation_.value;
    const QString packageId = pendingPackageId_;
    installRunning_ = true;
    refreshCanCheck();
    applog::info("installing update " + version.toStdString() + " at quit");
    // Nobody is left to answer a password dialog: an install that needs one fails instead.
    runStep(installStep_, "install at quit", quitInstallLimitSeconds,
        [this, packageId](PackageUpdates::Done next) {
            return packages_.install(packageId, PackageUpdates::Interaction::never, std::move(next));
        },
        [this, version, done = std::move(done)](const PackageOutcome& outcome) { quitInstallEnded(version, outcome, done); });
}

void UpdaterModel::quitInstallEnded(const QString& version, const PackageOutcome& outcome, const std::function<void(bool)>& done)
{
    installRunning_ = false;
    refreshCanCheck();
    if (outcome.error) {
        // Still downloaded: offered again, and tried again at the next quit.
        applog::error("installing update " + version.toStdString() + " at quit failed: "
            + outcome.error->description.toStdString() + " \u2014 " + printed(*outcome.error));
        done(false);
        return;
    }
    applog::info("installed update " + version.toStdString() + " at quit");
    pendingPackageId_.clear();
    done(true);
}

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
                // The id is kept, but in the error state hasPendingUpdate is false, so quitting
                // does not try this install again until a cycle offers it anew.
                setPresentation(UpdatePresentationState::error(outcome.error->description));
                return;
            }
            pendingPackageId_.clear();
            applog::info("installed update " + version.toStdString() + "; reopening");
            // The new version is installed either way; without a relaunch the user reopens it.
            if (!config_.relaunch || !config_.relaunch())
                setPresentation(UpdatePresentationState::error(reopenByHandMessage));
        });
}

// Starts one call and passes next at most one result: the answer or a timeout error, whichever
// comes first. The generation number settles which. If this call makes it 5, an answer in time
// finds 5, raises it to 6 and runs next; a timer firing afterwards finds 6 and returns. Starting
// another step in the same slot also raises it, so the older step's answer is ignored.
void UpdaterModel::runStep(Step& step, const char* name, double limit,
    std::function<std::unique_ptr<PackageTransaction>(PackageUpdates::Done)> begin, std::function<void(const PackageOutcome&)> next)
{
    const uint64_t generation = ++step.generation;
    std::weak_ptr<bool> alive = alive_;
    Step* slot = &step;
    const std::string stepName = name;
    // Armed before begin, so an answer given while begin is still running already finds this
    // step's timer to cancel.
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
        // Raising the number and cancelling the timer must precede next, which may start the
        // following step in this same slot: done afterwards, they would make that step's answer
        // look stale and cancel its timer.
        ++slot->generation;
        if (slot->timer)
            slot->timer->cancel();
        next(outcome);
    });
}

void UpdaterModel::writeStartErrorNote(const PackageError& error)
{
    if (config_.noteFolder.isEmpty())
        return;
    xdg::makePath(config_.noteFolder);
    // QSaveFile writes to a temporary file and replaces the target at commit, so a failure midway
    // leaves an earlier note whole.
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

// Called after a successful probe, so a note from an earlier failed start does not outlive the
// problem. Having no note to remove is the usual case and is not treated as an error.
void UpdaterModel::removeStartErrorNote()
{
    if (config_.noteFolder.isEmpty())
        return;
    QFile::remove(QDir(config_.noteFolder).filePath(noteFileName));
}

} // namespace sayloft
