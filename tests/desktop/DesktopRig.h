#pragma once
// What scripts/desktop-rig.sh gives a desktop test: whether it runs there, the virtual
// microphone's feed (pulled, plugged and muted as a real one), terminals to paste into, and the
// folder its screenshots are saved in. Test thread;
// playIntoMicrophone runs the event loop while the recording plays.
#include "platform/x11/X11Connection.h"
#include "platform/x11/X11FocusedWindow.h"
#include "TextTarget.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QString>

#include <cstdlib>

namespace sayloft::desktoptest {

// Qt draws on an X server (the rig's Xvfb, or a developer's own session).
inline bool onX11() { return QGuiApplication::platformName() == "xcb"; }

// Inside the rig, on its X server.
inline bool onRig() { return std::getenv("SAYLOFT_RIG_FIFO") != nullptr && onX11(); }

// A recording the recogniser's package ships: "go forward ten meters".
inline const QString goForward = QStringLiteral("/usr/share/pocketsphinx/test/data/goforward.raw");

// Writes `content` as the whole of the file at `path`.
inline bool writeFile(const QString& path, const QByteArray& content)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

// $SAYLOFT_ARTIFACTS_DIR when set, else artifacts/<folder> in the build tree; made when missing.
inline QString artifactsDir(const QString& folder)
{
    const QByteArray fromEnv = qgetenv("SAYLOFT_ARTIFACTS_DIR");
    const QString dir = fromEnv.isEmpty() ? QCoreApplication::applicationDirPath() + "/../artifacts/" + folder
                                          : QString::fromLocal8Bit(fromEnv);
    QDir().mkpath(dir);
    return QDir(dir).absolutePath();
}

// Plays a recording into the rig's microphone at real-time pace; true once it was all played.
inline bool playIntoMicrophone(const QString& file)
{
    QProcess feeder;
    feeder.start(QString::fromLocal8Bit(std::getenv("SAYLOFT_RIG_FEED")), { "--wait", file });
    return feeder.waitForStarted(5000) && testing::pumpUntil([&] { return feeder.state() != QProcess::Running; }, 30)
        && feeder.exitCode() == 0;
}

// Starts the terminal `program` on a script that runs `cat > FILE`; true once its window (of
// class `windowClass`) has the focus and cat has opened the file. What a paste typed reaches the
// file when Return is pressed.
inline bool startTerminal(QProcess& terminal, const QString& program, const QString& windowClass, const QString& file)
{
    const QString script = file + ".sh";
    QFile out(script);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    out.write(("#!/bin/sh\nexec cat > '" + file + "'\n").toUtf8());
    out.close();
    out.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    terminal.start(program, { "-e", script });
    auto x11 = X11Connection::open();
    return terminal.waitForStarted(5000) && x11 && testing::pumpUntil([&] {
        const auto window = focusedWindowIdentity(*x11);
        return window && QString::fromStdString(window->className) == windowClass && QFile::exists(file);
    }, 20);
}

// Runs pactl against the rig's sound server; true when it succeeded.
inline bool rigPactl(const QStringList& arguments)
{
    QProcess p;
    p.start("pactl", arguments);
    const bool ok = p.waitForFinished(5000) && p.exitCode() == 0;
    if (!ok)
        qWarning("pactl %s: %s", qPrintable(arguments.join(' ')), p.readAllStandardError().constData());
    return ok;
}

// Mutes the rig's microphone in the sound server, or takes its volume to zero, as a desktop's
// sound settings do; back as the rig made it (unmuted, at 100%) at the latest when this goes away.
class RigMicrophoneMute {
public:
    enum class How { mute, zeroVolume };
    explicit RigMicrophoneMute(How how = How::mute) : how_(how)
    {
        muted_ = how_ == How::mute ? rigPactl({ "set-source-mute", "rig_microphone", "1" })
                                   : rigPactl({ "set-source-volume", "rig_microphone", "0" });
    }
    ~RigMicrophoneMute() { unmute(); }
    RigMicrophoneMute(const RigMicrophoneMute&) = delete;
    RigMicrophoneMute& operator=(const RigMicrophoneMute&) = delete;
    bool muted() const { return muted_; }

    bool unmute()
    {
        if (!muted_)
            return true;
        muted_ = false;
        return how_ == How::mute ? rigPactl({ "set-source-mute", "rig_microphone", "0" })
                                 : rigPactl({ "set-source-volume", "rig_microphone", "100%" });
    }

private:
    How how_;
    bool muted_ = false;
};

// Takes the rig's microphone (the pipe source "rig_microphone") away from the sound server and
// plugs it back in, as a USB microphone is pulled and plugged. The rig's feeder carries on into
// the fifo of the source that comes back. Put back at the latest when this goes away.
class RigMicrophonePlug {
public:
    RigMicrophonePlug() = default;
    RigMicrophonePlug(const RigMicrophonePlug&) = delete;
    RigMicrophonePlug& operator=(const RigMicrophonePlug&) = delete;
    ~RigMicrophonePlug() { plugIn(); }

    bool pull()
    {
        const QString index = moduleIndex();
        pulled_ = !index.isEmpty() && rigPactl({ "unload-module", index });
        return pulled_;
    }

    bool plugIn()
    {
        if (!pulled_)
            return true;
        pulled_ = false;
        return rigPactl({ "load-module", "module-pipe-source", "source_name=rig_microphone",
                   "file=" + qEnvironmentVariable("SAYLOFT_RIG_FIFO"), "format=s16le", "rate=16000", "channels=1" })
            && rigPactl({ "set-default-source", "rig_microphone" });
    }

private:
    static QString moduleIndex()
    {
        QProcess p;
        p.start("pactl", { "list", "short", "modules" });
        if (!p.waitForFinished(5000))
            return {};
        for (const QString& line : QString::fromUtf8(p.readAllStandardOutput()).split('\n')) {
            if (line.contains("source_name=rig_microphone"))
                return line.section('\t', 0, 0);
        }
        return {};
    }

    bool pulled_ = false;
};

} // namespace sayloft::desktoptest
