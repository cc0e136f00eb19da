#pragma once
// A system bus with polkit and PackageKit on its dummy backend (whose fixed update list holds
// "powertop"), for the desktop tests of updates. Where no system bus runs (a container), it
// starts one, polkitd and packagekitd as root and stops exactly those afterwards; what already
// runs is used as it is. The bus it starts starts no service itself: asked for a name nobody
// owns (PackageKit after its daemon died), the machine's system bus would start the machine's
// daemon, on its real backend, which would outlive the test. Test thread; start() blocks while
// the daemons come up (seconds). The system bus is the machine's: two test runs on one machine
// (a census beside a clean clone) take turns at it, each rig holding a lock on the machine for
// its lifetime.
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <sys/file.h>
#include <thread>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

namespace sayloft::desktoptest {

inline const QString systemSocket = QStringLiteral("/run/dbus/system_bus_socket");

inline bool systemNameOwned(const QString& name)
{
    QProcess p;
    p.start("dbus-send", { "--system", "--print-reply", "--dest=org.freedesktop.DBus", "/org/freedesktop/DBus",
                             "org.freedesktop.DBus.NameHasOwner", "string:" + name });
    p.waitForFinished(5000);
    return p.exitCode() == 0 && p.readAllStandardOutput().contains("true");
}

inline bool systemBusUp()
{
    QProcess p;
    p.start("dbus-send", { "--system", "--print-reply", "--dest=org.freedesktop.DBus", "/org/freedesktop/DBus",
                             "org.freedesktop.DBus.GetId" });
    p.waitForFinished(5000);
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// The machine's system bus config (/usr/share/dbus-1/system.conf) without its service folders
// and their launch helper: the same socket, user and policies, the daemons' own included.
inline const char* systemBusConfig = R"(<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>system</type>
  <user>messagebus</user>
  <auth>EXTERNAL</auth>
  <listen>unix:path=/run/dbus/system_bus_socket</listen>
  <policy context="default">
    <allow user="*"/>
    <deny own="*"/>
    <deny send_type="method_call"/>
    <allow send_type="signal"/>
    <allow send_requested_reply="true" send_type="method_return"/>
    <allow send_requested_reply="true" send_type="error"/>
    <allow receive_type="method_call"/>
    <allow receive_type="method_return"/>
    <allow receive_type="error"/>
    <allow receive_type="signal"/>
    <allow send_destination="org.freedesktop.DBus" send_interface="org.freedesktop.DBus"/>
    <allow send_destination="org.freedesktop.DBus" send_interface="org.freedesktop.DBus.Introspectable"/>
    <allow send_destination="org.freedesktop.DBus" send_interface="org.freedesktop.DBus.Properties"/>
    <allow send_destination="org.freedesktop.DBus" send_interface="org.freedesktop.DBus.Containers1"/>
    <deny send_destination="org.freedesktop.DBus" send_interface="org.freedesktop.DBus" send_member="UpdateActivationEnvironment"/>
    <deny send_destination="org.freedesktop.DBus" send_interface="org.freedesktop.DBus.Debug.Stats"/>
    <deny send_destination="org.freedesktop.DBus" send_interface="org.freedesktop.systemd1.Activator"/>
  </policy>
  <policy user="root">
    <allow send_destination="org.freedesktop.DBus" send_interface="org.freedesktop.DBus.Monitoring"/>
    <allow send_destination="org.freedesktop.DBus" send_interface="org.freedesktop.DBus.Debug.Stats"/>
  </policy>
  <includedir>/usr/share/dbus-1/system.d</includedir>
  <includedir>/etc/dbus-1/system.d</includedir>
</busconfig>
)";

inline bool waitFor(const std::function<bool()>& done, int tenths)
{
    for (int i = 0; i < tenths; ++i) {
        if (done())
            return true;
        ::usleep(100'000);
    }
    return done();
}

// Starts what is missing of system bus, polkit and PackageKit (dummy backend); stops only that.
class PackageKitRig {
public:
    ~PackageKitRig()
    {
        for (auto it = started_.rbegin(); it != started_.rend(); ++it) {
            ::kill(static_cast<pid_t>(*it), SIGTERM);
        }
        if (startedBus_) {
            // The next test finds no bus and starts its own, rather than this one on its way out.
            waitFor([] { return !systemBusUp(); }, 50);
            QFile::remove(systemSocket);
        }
        if (lock_ >= 0)
            ::close(lock_);
    }

    // Empty when ready; otherwise why the test cannot run here.
    QString start()
    {
        if (!takeMachine())
            return "another test run held the machine's system bus for " + QString::number(machineWaitSeconds) + " s";
        if (!systemBusUp()) {
            if (::geteuid() != 0)
                return "no system bus, and starting one needs root";
            const QString config = configDir_.filePath("system-bus.conf");
            QFile file(config);
            if (!configDir_.isValid() || !file.open(QIODevice::WriteOnly) || file.write(systemBusConfig) < 0)
                return "the system bus's config could not be written";
            file.close();
            QProcess bus;
            bus.start("dbus-daemon", { "--config-file=" + config, "--fork", "--print-pid" });
            if (!bus.waitForFinished(10000) || bus.exitCode() != 0)
                return "dbus-daemon --system did not start: " + QString::fromLocal8Bit(bus.readAllStandardError());
            started_.push_back(bus.readAllStandardOutput().trimmed().toLongLong());
            startedBus_ = true;
            if (!waitFor(systemBusUp, 50))
                return "the system bus did not answer";
        }
        if (!systemNameOwned("org.freedesktop.PolicyKit1")) {
            if (!startDetached("/usr/lib/polkit-1/polkitd", { "--no-debug" }))
                return "polkitd did not start";
            if (!waitFor([] { return systemNameOwned("org.freedesktop.PolicyKit1"); }, 100))
                return "polkitd did not take its name";
        }
        if (systemNameOwned("org.freedesktop.PackageKit"))
            return {}; // someone else's PackageKit: the test needs its dummy backend
        if (!startDetached("/usr/libexec/packagekitd", { "--backend=dummy", "--disable-timer" }))
            return "packagekitd did not start";
        daemonPid_ = started_.back();
        ownDaemon_ = true;
        if (!waitFor([] { return systemNameOwned("org.freedesktop.PackageKit"); }, 150))
            return "packagekitd did not take its name";
        return {};
    }
    bool ownDaemon() const { return ownDaemon_; }
    // Whether the system bus is this rig's (none ran before).
    bool startedBus() const { return startedBus_; }
    // A fresh daemon of our own, its dummy backend's updates offered again (what it prepared
    // for the offline update stays on disk). Empty when it is back.
    QString restartDaemon()
    {
        end(SIGTERM);
        if (!waitFor([] { return !systemNameOwned("org.freedesktop.PackageKit"); }, 100))
            return "packagekitd did not stop";
        if (!startDetached("/usr/libexec/packagekitd", { "--backend=dummy", "--disable-timer" }))
            return "packagekitd did not start again";
        daemonPid_ = started_.back();
        if (!waitFor([] { return systemNameOwned("org.freedesktop.PackageKit"); }, 150))
            return "packagekitd did not take its name again";
        return {};
    }
    // Ends the daemon as a crash would.
    void killDaemon() { end(SIGKILL); }

private:
    // A rig of another run on this machine gives the machine back within this long (the longest
    // update test takes about a minute).
    static constexpr int machineWaitSeconds = 300;
    bool takeMachine()
    {
        const char* folder = QFile::exists("/run/lock") ? "/run/lock" : "/tmp";
        lock_ = ::open((std::string(folder) + "/sayloft-packagekit-rig.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (lock_ < 0)
            return true; // nowhere to keep a lock: a run alone on the machine needs none
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(machineWaitSeconds);
        while (::flock(lock_, LOCK_EX | LOCK_NB) != 0) {
            if (std::chrono::steady_clock::now() >= until)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
        return true;
    }

    // Signals the daemon and forgets its pid, so the end never signals whatever process is
    // given that pid next.
    void end(int signal)
    {
        ::kill(static_cast<pid_t>(daemonPid_), signal);
        std::erase(started_, daemonPid_);
        daemonPid_ = 0;
    }

    bool startDetached(const QString& program, const QStringList& arguments)
    {
        qint64 pid = 0;
        QProcess p;
        p.setProgram(program);
        p.setArguments(arguments);
        p.setStandardOutputFile(QProcess::nullDevice());
        p.setStandardErrorFile(QProcess::nullDevice());
        if (!p.startDetached(&pid))
            return false;
        started_.push_back(pid);
        return true;
    }

    QTemporaryDir configDir_;
    std::vector<qint64> started_;
    bool startedBus_ = false;
    bool ownDaemon_ = false;
    qint64 daemonPid_ = 0;
    int lock_ = -1; // held while the rig has the machine
};

} // namespace sayloft::desktoptest
