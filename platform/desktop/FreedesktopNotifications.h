#pragma once
// Desktop notifications over org.freedesktop.Notifications on the session bus. Calls are
// asynchronous; answers and chosen actions arrive on the main loop. Main thread only.
#include "platform/DesktopNotifications.h"

#include <QDBusConnection>

namespace sayloft {

class FreedesktopNotifications final : public DesktopNotifications {
    Q_OBJECT
public:
    explicit FreedesktopNotifications(QDBusConnection bus = QDBusConnection::sessionBus(), QObject* parent = nullptr);

    void capabilities(std::function<void(std::optional<QStringList>, std::optional<NotificationError>)> done) override;
    void post(const DesktopNotification& notification,
        std::function<void(std::optional<uint32_t>, std::optional<NotificationError>)> done) override;
    void close(uint32_t id) override;

private slots:
    void onActionInvoked(uint id, const QString& action);

private:
    QDBusConnection bus_;
};

} // namespace sayloft
