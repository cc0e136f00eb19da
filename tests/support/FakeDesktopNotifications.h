#pragma once
// A notification server the test controls: its capabilities (or no server at all), whether a
// post succeeds, and what was posted and closed. Answers arrive through the event loop, as
// from a real server. Main thread only.
#include "platform/DesktopNotifications.h"

#include <QMetaObject>

#include <vector>

namespace sayloft::testing {

class FakeDesktopNotifications final : public DesktopNotifications {
public:
    bool serverPresent = true;
    QStringList serverCapabilities { QStringLiteral("actions"), QStringLiteral("body") };
    bool postFails = false;
    uint32_t nextId = 41;
    std::vector<DesktopNotification> posted;
    std::vector<uint32_t> postedIds;
    std::vector<uint32_t> closed;

    void capabilities(std::function<void(std::optional<QStringList>, std::optional<NotificationError>)> done) override
    {
        QMetaObject::invokeMethod(this, [this, done = std::move(done)] {
            if (serverPresent)
                done(serverCapabilities, std::nullopt);
            else
                done(std::nullopt, NotificationError { QStringLiteral("The name org.freedesktop.Notifications was not provided") });
        }, Qt::QueuedConnection);
    }

    void post(const DesktopNotification& notification,
        std::function<void(std::optional<uint32_t>, std::optional<NotificationError>)> done) override
    {
        QMetaObject::invokeMethod(this, [this, notification, done = std::move(done)] {
            if (postFails) {
                done(std::nullopt, NotificationError { QStringLiteral("server refused") });
                return;
            }
            posted.push_back(notification);
            postedIds.push_back(++nextId);
            done(nextId, std::nullopt);
        }, Qt::QueuedConnection);
    }

    void close(uint32_t id) override { closed.push_back(id); }

    void invoke(uint32_t id, const QString& action) { emit actionInvoked(id, action); }
};

} // namespace sayloft::testing
