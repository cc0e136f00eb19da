// The update driver of an installed Sayloft, run as whoever starts it, against the system's
// PackageKit and PolicyKit: waits for the launch cycle to make an update of <package> ready,
// prints what the tray card and the update-ready notice say, then quits the way Sayloft does
// and prints what the quit did with the update. Started by the desktop test of updates for an
// ordinary user (through runuser), inside the desktop rig.
//
//   update_as_user <package>
//
// Lines on stdout: route=<atQuit|atRestart|whenAsked>, card=<text>, notice=<text>,
// quit=<nothingPending|installed|atRestart|leftPending>, quitMs=<milliseconds>.
#include "app/QuitInstall.h"
#include "platform/packagekit/PackageKitUpdates.h"
#include "platform/SettingsFile.h"
#include "services/updates/UpdateReadyTexts.h"

#include "support/FakeDesktopNotifications.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QElapsedTimer>
#include <QTimer>

#include <cstdio>

using namespace sayloft;

namespace {

void say(const char* key, const QString& value)
{
    std::printf("%s=%s\n", key, value.toUtf8().constData());
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: update_as_user <package>\n");
        return 2;
    }
    const QString home = qEnvironmentVariable("XDG_CONFIG_HOME");
    SettingsFile defaults(home + "/sayloft/defaults.json");
    PackageKitUpdates packages(QDBusConnection::systemBus());
    testing::FakeDesktopNotifications notifications;
    UpdaterModel updates(defaults, packages, notifications,
        UpdaterModel::Config { QString::fromLocal8Bit(argv[1]), true, qEnvironmentVariable("XDG_DATA_HOME") + "/Sayloft", {} });

    // The launch cycle, bounded: a ready update and its notice, or whatever it ended with.
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, &app, &QCoreApplication::quit);
    limit.start(120'000);
    // Ends with the notice, an error, or a launch cycle that ended without an update: a check
    // can run once the framework started, and again once that cycle is over.
    int checkOpenings = 0;
    const auto check = [&] {
        const bool ready = updates.presentation().is(UpdatePresentationState::Kind::ready);
        if (updates.presentation().is(UpdatePresentationState::Kind::error) || !notifications.posted.empty()
            || (!ready && checkOpenings >= 2))
            app.quit();
    };
    QObject::connect(&updates, &UpdaterModel::presentationChanged, &app, check);
    QObject::connect(&updates, &UpdaterModel::canCheckChanged, &app, [&] {
        checkOpenings += updates.canCheck();
        check();
    });
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &app, check);
    poll.start(100);
    QCoreApplication::exec();
    poll.stop();

    if (!updates.presentation().is(UpdatePresentationState::Kind::ready)) {
        std::fprintf(stderr, "no ready update: state %d %s\n", static_cast<int>(updates.presentation().kind),
            updates.presentation().value.toUtf8().constData());
        return 1;
    }
    const char* routes[] = { "atQuit", "atRestart", "whenAsked" };
    say("route", routes[static_cast<int>(updates.route())]);
    say("card", UpdateReadyTexts::cardBody(updates.route(), updates.presentation().value));
    say("notice", notifications.posted.empty() ? QString() : notifications.posted.front().body);

    QElapsedTimer took;
    took.start();
    const auto outcome = QuitInstall::run(updates, {});
    const char* outcomes[] = { "nothingPending", "installed", "atRestart", "leftPending" };
    say("quit", outcomes[static_cast<int>(outcome)]);
    say("quitMs", QString::number(took.elapsed()));
    return 0;
}
