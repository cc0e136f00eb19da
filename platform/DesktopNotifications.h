#pragma once
// The desktop's notification server (the update-ready and settings-reset notices): what it offers, post
// one notification with actions, close one, and hear which action was chosen. Calls return at
// once; answers run later on the main thread. Main thread only.
#include <QObject>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <optional>

namespace sayloft {

struct DesktopNotification {
    QString title;
    QString body;
    // Pairs of action key and label; the key "default" is a click on the notification itself.
    QStringList actions;
    QString category; // a hint the server may ignore
};

struct NotificationError {
    QString description;
};

class DesktopNotifications : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~DesktopNotifications() override = default;

    // The server's capabilities, or an error when no server answers.
    virtual void capabilities(std::function<void(std::optional<QStringList>, std::optional<NotificationError>)> done) = 0;
    // Posts; `done` gets the server's id for it, or an error.
    virtual void post(const DesktopNotification& notification,
        std::function<void(std::optional<uint32_t>, std::optional<NotificationError>)> done) = 0;
    virtual void close(uint32_t id) = 0;

signals:
    // The user chose `action` on the notification `id`.
    void actionInvoked(uint32_t id, const QString& action);
};

} // namespace sayloft
