#pragma once
// The application's side of software updates through the system's package manager: starts
// the update framework at launch (it starts only when Sayloft runs from its installed package
// and the package manager answers), mirrors whether a check can run, runs a background cycle
// at launch and every 24 hours of continuous time (refresh the package lists, look for a newer
// `sayloft` package only, download it without installing, keeping what other tools prepared
// for the offline update), offers a check the user starts and an install with relaunch when the
// user asks, and at quit does what the system's policy lets this user do without a password:
// install the update, hand it to the offline update (installed at the next restart), or leave
// it offered. Every package-manager step has a time limit, so nothing waits for ever. Main
// thread only; nothing here blocks.
#include "platform/PackageUpdates.h"
#include "services/updates/UpdateInstallRoute.h"
#include "services/updates/UpdatePresentationState.h"
#include "services/updates/UpdateReadyNotifier.h"

#include <QObject>

#include <functional>
#include <memory>
#include <optional>

namespace sayloft {

class DesktopNotifications;
class SettingsFile;
class TimerHandle;

class UpdaterModel : public QObject {
    Q_OBJECT
public:
    struct Config {
        // The package whose updates are followed.
        QString packageName = QStringLiteral("sayloft");
        // Sayloft runs from the executable its installed package put in place.
        bool runningFromPackage = false;
        // Where the start-error note is written ($XDG_DATA_HOME/Sayloft).
        QString noteFolder;
        // Starts the new version and quits this one, after an install succeeded; false when
        // the new version could not be started.
        std::function<bool()> relaunch;
    };

    static constexpr double cycleIntervalSeconds = 24 * 60 * 60;
    // Time limits of the package manager's steps (continuous clock).
    static constexpr double probeLimitSeconds = 30;
    static constexpr double refreshLimitSeconds = 10 * 60;
    static constexpr double findLimitSeconds = 5 * 60;
    static constexpr double downloadLimitSeconds = 30 * 60;
    // Includes the time the user takes to answer the desktop's password dialog.
    static constexpr double installLimitSeconds = 30 * 60;
    // The install at quit asks nothing; past this the quit goes on and the update stays pending.
    static constexpr double quitInstallLimitSeconds = 60;
    // Asking the system's policy, and each call on the offline update (two at quit, within the
    // quit's limit).
    static constexpr double policyLimitSeconds = 30;
    static constexpr double offlineLimitSeconds = 20;

    static inline const QString unavailableMessage = QStringLiteral("Updates are unavailable right now.");
    static inline const QString reopenByHandMessage = QStringLiteral("Sayloft was updated. Quit it and open it again to use the new version.");
    static inline const QString noteFileName = QStringLiteral("PackageKitStartError.txt");
    // The error family of failures found here rather than by the package manager.
    static inline const QString errorDomain = QStringLiteral("com.sayloft.updates");

    UpdaterModel(SettingsFile& defaults, PackageUpdates& packages, DesktopNotifications& notifications, Config config);
    ~UpdaterModel() override;

    bool canCheck() const { return canCheck_; }
    const UpdatePresentationState& presentation() const { return presentation_; }
    // Notifies only when the state changes.
    void setPresentation(const UpdatePresentationState& state);
    bool hasInstallHandler() const { return static_cast<bool>(immediateInstallHandler_); }
    // What happens to the ready update unless the user installs it now.
    UpdateInstallRoute route() const { return route_; }
    // Why the last "Install and Reopen" did not install (refused, cancelled, failed); empty
    // otherwise. The update stays ready and offered.
    const QString& installProblem() const { return installProblem_; }
    // Why the update framework did not start (updates are unavailable); none once it started.
    const std::optional<PackageError>& startError() const { return startError_; }
    // The start failure of a Sayloft that does not run from its installed package.
    static constexpr int64_t notFromPackageCode = 1;
    UpdateReadyNotifier& notifier() { return *notifier_; }

    // "Check for Updates…" and "Try update again".
    void checkForUpdates();
    // "Install and Reopen" (the tray window's card and the notification).
    void installAndRelaunch();
    // A downloaded update waits to be installed (shown as ready).
    bool hasPendingUpdate() const;
    // The quit has something to do with the pending update (its route is not `whenAsked`).
    bool quitHasWork() const;
    enum class QuitOutcome { nothingPending, installed, atRestart, leftPending };
    // Sayloft is quitting: follows the pending update's route without asking the user anything,
    // within quitInstallLimitSeconds: installs it, or hands it to the offline update when what
    // is prepared still holds it (`atRestart`). `leftPending` at once when the route is
    // `whenAsked` or an install already runs; on failure or time-out the update stays pending
    // and offered.
    void installOnQuit(std::function<void(QuitOutcome)> done);

    void handleUpdateReady(const QString& version, std::function<void()> install);
    void handleCycleFinished(const std::optional<PackageError>& error);

    // Reads the version launched before and stores the running one.
    static UpdatePresentationState initialPresentation(SettingsFile& defaults, const QString& runningVersion);
    void writeStartErrorNote(const PackageError& error);
    void removeStartErrorNote();

signals:
    void presentationChanged();
    void canCheckChanged();

private:
    void start();
    void startFailed(const PackageError& error);
    void refreshCanCheck();
    void scheduleCycle();
    void runCycle();
    void findUpdate();
    void downloadUpdate(const PackageRef& package, const QString& version);
    void chooseRoute(const QString& packageId, const QString& version);
    void handToOfflineUpdate(const QString& version, const QString& packageId, std::function<void(QuitOutcome)> done);
    void endCycle(const std::optional<PackageError>& error);
    void install(const QString& packageId, const QString& version);
    void quitStepEnded(const QString& version, const PackageOutcome& outcome, QuitOutcome success, const std::function<void(QuitOutcome)>& done);
    // Runs one package-manager step under `limit` seconds; `next` gets its outcome, or a
    // time-out error when the limit passed first (the step is then cancelled).
    struct Step {
        std::unique_ptr<PackageTransaction> transaction;
        std::shared_ptr<TimerHandle> timer;
        uint64_t generation = 0;
    };
    void runStep(Step& step, const char* name, double limit, std::function<std::unique_ptr<PackageTransaction>(PackageUpdates::Done)> begin,
        std::function<void(const PackageOutcome&)> next);

    SettingsFile& defaults_;
    PackageUpdates& packages_;
    Config config_;
    std::unique_ptr<UpdateReadyNotifier> notifier_;
    bool canCheck_ = false;
    UpdatePresentationState presentation_;
    std::function<void()> immediateInstallHandler_;
    UpdateInstallRoute route_ = UpdateInstallRoute::whenAsked; // nothing promised until the policy answered
    QString installProblem_;
    QString pendingPackageId_; // the downloaded package that the ready update installs
    bool manualCheckInProgress_ = false;
    std::optional<PackageError> startError_;
    bool started_ = false;
    bool cycleRunning_ = false;
    bool installRunning_ = false;
    Step cycleStep_;   // the background or user-started cycle's current step
    Step installStep_; // the install the user asked for
    std::shared_ptr<TimerHandle> cycleTimer_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace sayloft
