#pragma once
// What scripts/desktop-rig.sh gives a desktop test: whether it runs there, the virtual
// microphone's feed, and the folder its screenshots are saved in. Test thread;
// playIntoMicrophone runs the event loop while the recording plays.
#include "TextTarget.h"

#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QProcess>
#include <QString>

#include <cstdlib>

namespace sayloft::desktoptest {

// Qt draws on an X server (the rig's Xvfb, or a developer's own session).
inline bool onX11() { return QGuiApplication::platformName() == "xcb"; }

// Inside the rig, on its X server.
inline bool onRig() { return std::getenv("SAYLOFT_RIG_FIFO") != nullptr && onX11(); }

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

} // namespace sayloft::desktoptest
