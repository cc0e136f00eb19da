// Other applications' typing is left alone. Once any client of the accessibility bus has
// registered for an event with the registry, Qt's accessibility bridge relays every key an
// application gets to the registry's DeviceEventController (NotifyListenersSync) and holds the key
// until the registry answers, up to 100 ms. The real application runs on the desktop rig, with
// its reader connected and a dictation done; typing into FeatherPad (Qt 5) then makes no such
// call. dbus-monitor watches the accessibility bus from before Sayloft connects until the typing
// is done, and is shown to see FeatherPad's and Sayloft's own messages. GTK 3's bridge relays
// keys to the registry too, while a client that asked it for its bus is there or believed there.
#include "desktop/AccessibilityBus.h"
#include "desktop/AppUnderTest.h"
#include "desktop/DesktopRig.h"
#include "desktop/ProcessGroup.h"
#include "platform/atspi/AtspiFocusSearch.h"

#include <QFile>
#include <QObject>
#include <QProcess>
#include <QRegularExpression>
#include <QStringList>
#include <gtest/gtest.h>

#include <X11/keysym.h>

#include <signal.h>

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace sayloft {
namespace {

using desktoptest::ProcessGroup;
using testing::pumpUntil;

using desktoptest::accessibilityBusAddress;
using desktoptest::dbusSend;
using desktoptest::goForward;

// The unique names process `pid` holds on the bus at `address`.
std::set<QString> connectionsOf(const QString& address, qint64 pid)
{
    const QStringList bus { "--bus=" + address, "--dest=org.freedesktop.DBus", "--print-reply", "/org/freedesktop/DBus" };
    const auto names = dbusSend(QStringList(bus) << "org.freedesktop.DBus.ListNames");
    static const QRegularExpression unique(QStringLiteral("string \"(:[^\"]+)\""));
    std::set<QString> result;
    for (auto it = unique.globalMatch(names.value_or(QString())); it.hasNext();) {
        const QString name = it.next().captured(1);
        const auto owner = dbusSend(QStringList(bus) << "org.freedesktop.DBus.GetConnectionUnixProcessID" << "string:" + name);
        if (owner && owner->contains(QRegularExpression("uint32 " + QString::number(pid) + "\\b")))
            result.insert(name);
    }
    return result;
}

// dbus-monitor on a bus: every message from the moment it is attached, one line each.
class BusMonitor {
public:
    struct Message {
        QString type; // "mc" a method call, "mr" a return, "err", "sig"
        QString sender;
        QString destination;
        QString path;
        QString interface;
        QString member;
    };

    explicit BusMonitor(const QString& address) : address_(address)
    {
        QObject::connect(&process_, &QProcess::readyReadStandardOutput, [this] { output_ += process_.readAllStandardOutput(); });
        process_.start("dbus-monitor", { "--address", address, "--profile" });
        process_.waitForStarted(5000);
    }
    ~BusMonitor()
    {
        process_.kill();
        process_.waitForFinished(3000);
    }
    BusMonitor(const BusMonitor&) = delete;
    BusMonitor& operator=(const BusMonitor&) = delete;

    // Sends a call to the bus itself at `path` until the monitor has seen it (within 10 s):
    // everything sent on the bus before it returned true was seen too.
    bool sawMarker(const QString& path)
    {
        return pumpUntil(
            [&] {
                dbusSend({ "--bus=" + address_, "--dest=org.freedesktop.DBus", "--print-reply", path, "org.freedesktop.DBus.Peer.Ping" });
                for (const Message& m : messages()) {
                    if (m.type == "mc" && m.path == path)
                        return true;
                }
                return false;
            },
            10);
    }

    bool sawFrom(const std::set<QString>& senders) const
    {
        for (const Message& m : messages()) {
            if (senders.contains(m.sender))
                return true;
        }
        return false;
    }

    // The profile's columns: type, time, serial, sender, destination, then path, interface and
    // member for calls and signals.
    std::vector<Message> messages() const
    {
        std::vector<Message> result;
        for (const QByteArray& line : output_.split('\n')) {
            const QList<QByteArray> f = line.split('\t');
            if (f.size() < 5 || f[0].startsWith('#'))
                continue;
            Message m { QString::fromUtf8(f[0]), QString::fromUtf8(f[3]), QString::fromUtf8(f[4]), {}, {}, {} };
            if (f.size() >= 8) {
                m.path = QString::fromUtf8(f[5]);
                m.interface = QString::fromUtf8(f[6]);
                m.member = QString::fromUtf8(f[7]);
            }
            result.push_back(m);
        }
        return result;
    }

private:
    QString address_;
    QProcess process_;
    QByteArray output_;
};

class OtherApplicationsTypingTest : public desktoptest::AppUnderTest {
protected:
    OtherApplicationsTypingTest() : AppUnderTest({ .afterClick = 0, .afterTap = 0.05 }) {}

    QString logFile(const QString& name) const
    {
        return desktoptest::artifactsDir("other-applications-typing") + "/" + name + ".log";
    }

    static QString contents(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QStringLiteral("(unreadable)");
    }
};

TEST_F(OtherApplicationsTypingTest, TypingIntoAQtEditorMakesNoCallToTheRegistrysKeyRelay)
{
    ASSERT_TRUE(QFile::exists(goForward));
    const QString bus = accessibilityBusAddress();
    ASSERT_FALSE(bus.isEmpty()) << "the session bus names the accessibility bus";
    BusMonitor monitor(bus);
    ASSERT_TRUE(monitor.sawMarker("/com/sayloft/test/MonitorAttached")) << "dbus-monitor watches the accessibility bus";

    const QString file = home.root() + "/typed.txt";
    {
        QFile empty(file);
        ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
    }
    ProcessGroup featherpad("featherpad", { "--standalone", file }, logFile("featherpad"));
    ASSERT_TRUE(featherpad.started());
    const auto window = featherpad.shownWindow(30);
    ASSERT_TRUE(window) << "FeatherPad shows a window";
    std::set<QString> featherpadNames;
    ASSERT_TRUE(pumpUntil([&] { return !(featherpadNames = connectionsOf(bus, featherpad.pid())).empty(); }, 15))
        << "FeatherPad joins the accessibility bus";
    ASSERT_TRUE(pumpUntil([&] { return monitor.sawFrom(featherpadNames); }, 5)) << "the monitor sees FeatherPad's messages";

    seedPastingSetup();
    ASSERT_TRUE(launch());
    std::set<QString> sayloftNames;
    ASSERT_TRUE(pumpUntil([&] { return !(sayloftNames = connectionsOf(bus, app.processId())).empty(); }, 15))
        << "Sayloft's reader connects to the accessibility bus";
    ASSERT_TRUE(pumpUntil([&] { return monitor.sawFrom(sayloftNames); }, 5)) << "the monitor sees Sayloft's messages";

    // A dictation into FeatherPad first: the reader has read a context there.
    ASSERT_TRUE(desktoptest::activateWindow(*window));
    x.key(XK_Control_R, true);
    const bool played = desktoptest::playIntoMicrophone(goForward);
    x.key(XK_Control_R, false);
    ASSERT_TRUE(played);
    ASSERT_TRUE(pumpUntil([&] { return log.contains("insert outcome=pastedAtCursor"); }, 30)) << log.toStdString();

    // Ten keys, then the file saved: once it holds them, FeatherPad has taken every key in.
    const QString typed = QStringLiteral("qwertyuiop");
    ASSERT_TRUE(desktoptest::hasInputFocus(*window));
    x.type(typed);
    x.key(XK_Control_L, true);
    x.tap(XK_s);
    x.key(XK_Control_L, false);
    ASSERT_TRUE(pumpUntil([&] { return contents(file).contains(typed); }, 10)) << contents(file).toStdString();
    ASSERT_TRUE(monitor.sawMarker("/com/sayloft/test/TypingDone"));

    std::map<std::string, int> relayed;
    for (const BusMonitor::Message& m : monitor.messages()) {
        if (m.type == "mc" && m.interface == "org.a11y.atspi.DeviceEventController") {
            const QString who = featherpadNames.contains(m.sender) ? "FeatherPad" : sayloftNames.contains(m.sender) ? "Sayloft" : m.sender;
            ++relayed[(who + " " + m.member).toStdString()];
        }
    }
    EXPECT_EQ(relayed, (std::map<std::string, int> {})) << "calls to the registry's DeviceEventController while FeatherPad was typed into";
}

// ATK's bridge takes on whoever asked for the application's bus when it answers, even a client
// that has left, and relays every key press to the registry for as long as it believes that
// client there. Mousepad (GTK 3) is stopped before Sayloft asks it and goes on only after the
// reader's wait for the answer ran out: the question's connection is still there for the late
// answer and goes after it, and typing into Mousepad then makes no call to the registry.
TEST_F(OtherApplicationsTypingTest, AGtkEditorThatAnswersTheWakeLateRelaysNoKeys)
{
    const QString bus = accessibilityBusAddress();
    ASSERT_FALSE(bus.isEmpty()) << "the session bus names the accessibility bus";
    BusMonitor monitor(bus);
    ASSERT_TRUE(monitor.sawMarker("/com/sayloft/test/MonitorAttached")) << "dbus-monitor watches the accessibility bus";

    const QString file = home.root() + "/typed.txt";
    {
        QFile empty(file);
        ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
    }
    ProcessGroup mousepad("mousepad", { file }, logFile("mousepad"));
    ASSERT_TRUE(mousepad.started());
    const auto window = mousepad.shownWindow(30);
    ASSERT_TRUE(window) << "Mousepad shows a window";
    std::set<QString> mousepadNames;
    ASSERT_TRUE(pumpUntil([&] { return !(mousepadNames = connectionsOf(bus, mousepad.pid())).empty(); }, 15))
        << "Mousepad joins the accessibility bus";
    ASSERT_EQ(::kill(-mousepad.pid(), SIGSTOP), 0);

    seedPastingSetup();
    ASSERT_TRUE(launch());
    std::set<QString> sayloftNames;
    ASSERT_TRUE(pumpUntil([&] { return !(sayloftNames = connectionsOf(bus, app.processId())).empty(); }, 15))
        << "Sayloft's reader connects to the accessibility bus";
    const auto asked = [&]() -> std::optional<QString> {
        for (const BusMonitor::Message& m : monitor.messages())
            if (m.type == "mc" && m.member == "GetApplicationBusAddress" && mousepadNames.contains(m.destination))
                return m.sender;
        return std::nullopt;
    };
    ASSERT_TRUE(pumpUntil([&] { return asked().has_value(); }, 30)) << "Sayloft asks Mousepad for its bus";
    const QString asker = *asked();
    // Past the reader's wait for the answer.
    pumpUntil([] { return false; }, 2 * AtspiFocusSearch::wakeTimeoutMs / 1000.0);
    ASSERT_EQ(::kill(-mousepad.pid(), SIGCONT), 0);
    const auto answered = [&] {
        for (const BusMonitor::Message& m : monitor.messages())
            if (m.type == "mr" && mousepadNames.contains(m.sender) && m.destination == asker)
                return true;
        return false;
    };
    EXPECT_TRUE(pumpUntil(answered, 15)) << "the asker is still there for Mousepad's answer";
    const auto gone = [&] {
        return !dbusSend({ "--bus=" + bus, "--dest=org.freedesktop.DBus", "--print-reply", "/org/freedesktop/DBus",
            "org.freedesktop.DBus.GetNameOwner", "string:" + asker });
    };
    EXPECT_TRUE(pumpUntil(gone, 15)) << "the asker leaves once answered";

    const QString typed = QStringLiteral("qwertyuiop");
    ASSERT_TRUE(desktoptest::activateWindow(*window));
    x.type(typed);
    x.key(XK_Control_L, true);
    x.tap(XK_s);
    x.key(XK_Control_L, false);
    ASSERT_TRUE(pumpUntil([&] { return contents(file).contains(typed); }, 10)) << contents(file).toStdString();
    ASSERT_TRUE(monitor.sawMarker("/com/sayloft/test/TypingDone"));

    int relayed = 0;
    for (const BusMonitor::Message& m : monitor.messages())
        if (m.type == "mc" && m.member == "NotifyListenersSync" && mousepadNames.contains(m.sender))
            ++relayed;
    // (At its start the bridge asks the registry for its listeners, as it should.)
    EXPECT_EQ(relayed, 0) << "keys Mousepad relayed to the registry while it was typed into";
}

} // namespace
} // namespace sayloft
