/*
 * Takes a version through a chain of asynchronous steps: notify drops versions already announced
 * or under way, notifyTask asks the server what it can do, and post sends the notice and stores
 * its id and version. A later launch reads those two settings to accept clicks on the notice, or
 * to close it once its version is running. Callbacks that may come late hold a weak pointer to
 * alive_, which expires with this object.
 */
#include "services/updates/UpdateReadyNotifier.h"

#include "platform/base/Log.h"
#include "platform/SettingsFile.h"
#include "services/common/SettingsKeys.h"
#include "services/updates/UpdateReadyTexts.h"

namespace sayloft {

UpdateReadyNotifier::UpdateReadyNotifier(SettingsFile& defaults, DesktopNotifications& center, const QString& runningVersion)
    : defaults_(defaults), center_(center)
{
    connect(&center_, &DesktopNotifications::actionInvoked, this, &UpdateReadyNotifier::handleAction);
    const auto storedVersion = defaults_.stringValue(settingKeys::updateNoticeVersion.name);
    const auto storedId = defaults_.integerValue(settingKeys::updateNoticeId.name);
    // The number comes from a file, so its range is checked before the cast: 4294967296 would turn
    // into 0. With the id in ours_, a click on a notice left by an earlier run still counts.
    if (storedId && *storedId > 0 && *storedId <= UINT32_MAX)
        ours_.insert(static_cast<uint32_t>(*storedId));
    // A notice that announced the version now running is gone after the relaunch.
    if (storedVersion && requestIdentifier(*storedVersion) == requestIdentifier(runningVersion)) {
        if (storedId && *storedId > 0 && *storedId <= UINT32_MAX) {
            center_.close(static_cast<uint32_t>(*storedId));
            ours_.erase(static_cast<uint32_t>(*storedId));
        }
        // Both keys go even when the id was missing or out of range, so no half of the record
        // stays behind.
        defaults_.remove(settingKeys::updateNoticeId.name);
        defaults_.remove(settingKeys::updateNoticeVersion.name);
    }
}

UpdateReadyNotifier::~UpdateReadyNotifier()
{
    *alive_ = false;
}

// "1.2~rc1" gives "sayloft-update-ready-1.2-rc1". Different versions can share an identifier:
// "1.2-rc1" gives the same one.
QString UpdateReadyNotifier::requestIdentifier(const QString& version)
{
    QString id = QStringLiteral("sayloft-update-ready-");
    // By Unicode scalar: a surrogate pair is one character and becomes one "-" when it is
    // neither a letter nor a digit.
    for (char32_t c : version.toUcs4()) {
        // Combining marks are kept too, so a letter written as base and accent gains no dash.
        if (c == U'.' || QChar::isLetterOrNumber(c) || QChar::category(c) == QChar::Mark_NonSpacing
            || QChar::category(c) == QChar::Mark_SpacingCombining || QChar::category(c) == QChar::Mark_Enclosing)
            id += QString::fromUcs4(&c, 1);
        else
            id += QLatin1Char('-');
    }
    return id;
}

QString UpdateReadyNotifier::title(const QString& version)
{
    return QStringLiteral("Sayloft ") + version + QStringLiteral(" is ready");
}

DesktopNotification UpdateReadyNotifier::content(const QString& version, UpdateInstallRoute route)
{
    // The action list holds key and label in turn: first the button, then the click on the notice
    // itself.
    return { title(version), UpdateReadyTexts::noticeBody(route), { actionIdentifier, actionTitle, defaultAction, actionTitle }, categoryIdentifier };
}

void UpdateReadyNotifier::notify(const QString& version, UpdateInstallRoute route)
{
    if (version.isEmpty())
        return;
    // Just the latest announced version is stored, so 1.1, then 1.2, then 1.1 again announces 1.1
    // twice.
    if (defaults_.stringValue(settingKeys::lastNotifiedUpdateVersion.name) == version)
        return;
    // The setting is written when the server has answered; until then this set stops a second call
    // for the same version.
    if (!versionsInFlight_.insert(version).second)
        return;
    std::weak_ptr<bool> alive = alive_;
    QMetaObject::invokeMethod(this, [this, alive, version, route] {
        if (!alive.expired())
            notifyTask(version, route);
    }, Qt::QueuedConnection);
}

// Ends an attempt without storing the version as announced, so a later notify call tries it again.
void UpdateReadyNotifier::unavailable(const QString& version, const QString& why)
{
    applog::info("Update-ready system notification unavailable; menu badge remains active");
    applog::debug("notification server: " + why.toStdString());
    versionsInFlight_.erase(version);
}

void UpdateReadyNotifier::notifyTask(const QString& version, UpdateInstallRoute route)
{
    std::weak_ptr<bool> alive = alive_;
    center_.capabilities([this, alive, version, route](std::optional<QStringList> capabilities, std::optional<NotificationError> error) {
        if (alive.expired())
            return;
        if (!capabilities) {
            unavailable(version, error ? error->description : QString());
            return;
        }
        // A server that cannot show the button would leave the notice without its action.
        if (!capabilities->contains(QStringLiteral("actions"))) {
            unavailable(version, QStringLiteral("no actions"));
            return;
        }
        post(version, route);
    });
}

void UpdateReadyNotifier::post(const QString& version, UpdateInstallRoute route)
{
    std::weak_ptr<bool> alive = alive_;
    center_.post(content(version, route), [this, alive, version](std::optional<uint32_t> id, std::optional<NotificationError> error) {
        if (alive.expired())
            return;
        // Released on success and failure alike. After a failure nothing is stored, and the next
        // notify call may post again.
        versionsInFlight_.erase(version);
        if (!id) {
            applog::error("Could not present update-ready system notification: "
                + (error ? error->description : QStringLiteral("no answer")).toStdString());
            return;
        }
        ours_.insert(*id);
        defaults_.setString(settingKeys::lastNotifiedUpdateVersion.name, version);
        defaults_.setInteger(settingKeys::updateNoticeId.name, *id);
        defaults_.setString(settingKeys::updateNoticeVersion.name, version);
        applog::info("Presented update-ready system notification for version " + version.toStdString());
    });
}

void UpdateReadyNotifier::handleAction(uint32_t id, const QString& action)
{
    // The signal can carry ids of notices that are not in ours_; those are ignored.
    if (!ours_.contains(id))
        return;
    if (action != actionIdentifier && action != defaultAction)
        return;
    std::weak_ptr<bool> alive = alive_;
    // Queued, so the install starts after the signal handler has returned. The callback is looked
    // up when the queued call runs, and an empty one is skipped.
    QMetaObject::invokeMethod(this, [this, alive] {
        if (!alive.expired() && onInstallAndRelaunch)
            onInstallAndRelaunch();
    }, Qt::QueuedConnection);
}

} // namespace sayloft
