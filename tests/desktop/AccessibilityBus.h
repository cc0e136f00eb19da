#pragma once
// The accessibility bus as a test sees it from outside, with dbus-send: its address and what its
// registry tells. Nothing here registers with the registry or asks any application. Test thread;
// each call waits at most 5 s.
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <optional>

namespace sayloft::desktoptest {

// What a dbus-send prints, or nothing when it failed or did not answer within 5 s.
inline std::optional<QString> dbusSend(const QStringList& arguments)
{
    QProcess send;
    send.start("dbus-send", arguments);
    if (!send.waitForFinished(5000)) {
        send.kill();
        send.waitForFinished(1000);
        return std::nullopt;
    }
    if (send.exitStatus() != QProcess::NormalExit || send.exitCode() != 0)
        return std::nullopt;
    return QString::fromUtf8(send.readAllStandardOutput());
}

// The accessibility bus's address, asked of the session bus as AT-SPI's own tools ask it.
inline QString accessibilityBusAddress()
{
    const auto reply = dbusSend({ "--session", "--dest=org.a11y.Bus", "--print-reply", "/org/a11y/bus", "org.a11y.Bus.GetAddress" });
    static const QRegularExpression address(QStringLiteral("string \"([^\"]+)\""));
    const auto match = address.match(reply.value_or(QString()));
    return match.hasMatch() ? match.captured(1) : QString();
}

// The events some client of the bus at `address` registered with the registry, one
// "bus name event" a line; nothing when the registry did not answer. Any of them makes Qt's and
// ATK's bridges relay every key press to the registry, and makes applications announce what
// nobody would otherwise be told.
inline std::optional<QStringList> registeredEvents(const QString& address)
{
    const auto reply = dbusSend({ "--bus=" + address, "--dest=org.a11y.atspi.Registry", "--print-reply",
        "/org/a11y/atspi/registry", "org.a11y.atspi.Registry.GetRegisteredEvents" });
    if (!reply)
        return std::nullopt;
    // Each entry: struct { string "<bus name>" string "<event>" }.
    static const QRegularExpression entry(QStringLiteral("struct \\{\\s*string \"([^\"]*)\"\\s*string \"([^\"]*)\""));
    QStringList events;
    for (auto it = entry.globalMatch(*reply); it.hasNext();) {
        const auto match = it.next();
        events << match.captured(1) + " " + match.captured(2);
    }
    return events;
}

} // namespace sayloft::desktoptest
