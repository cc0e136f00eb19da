#pragma once
// The desktop notification that a downloaded update is ready: one per version (remembered in
// the settings file across launches), with the action "Install and Reopen"; a click on it or
// on its action runs the install-and-relaunch action. A notice for the version now running is
// closed at launch. Without a notification server, or one that cannot show actions, nothing
// is posted and the tray window keeps showing the update. Main thread only.
#include "platform/DesktopNotifications.h"
#include "services/updates/UpdateInstallRoute.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <set>

namespace sayloft {

class SettingsFile;

class UpdateReadyNotifier : public QObject {
    Q_OBJECT
public:
    static inline const QString categoryIdentifier = QStringLiteral("SAYLOFT_UPDATE_READY");
    static inline const QString actionIdentifier = QStringLiteral("SAYLOFT_INSTALL_AND_REOPEN");
    static inline const QString actionTitle = QStringLiteral("Install and Reopen");
    static inline const QString threadIdentifier = QStringLiteral("sayloft-updates");
    // The notification server's key for a click on the notice itself.
    static inline const QString defaultAction = QStringLiteral("default");

    // Closes a stored notice that announced `runningVersion`.
    UpdateReadyNotifier(SettingsFile& defaults, DesktopNotifications& center, const QString& runningVersion);
    ~UpdateReadyNotifier() override;

    // Set by the update model: installs the ready update and reopens the application.
    std::function<void()> onInstallAndRelaunch;

    // Posts the notice for `version` unless it was posted before or is being posted now; its
    // body says what `route` will do with the update.
    void notify(const QString& version, UpdateInstallRoute route);

    // "sayloft-update-ready-" + the version with every character that is neither a letter or
    // digit nor "." replaced by "-".
    static QString requestIdentifier(const QString& version);
    static DesktopNotification content(const QString& version, UpdateInstallRoute route);
    static QString title(const QString& version);

private:
    void notifyTask(const QString& version, UpdateInstallRoute route);
    void post(const QString& version, UpdateInstallRoute route);
    void handleAction(uint32_t id, const QString& action);
    void unavailable(const QString& version, const QString& why);

    SettingsFile& defaults_;
    DesktopNotifications& center_;
    std::set<QString> versionsInFlight_;
    std::set<uint32_t> ours_; // the ids of the notices this copy of Sayloft posted
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace sayloft
