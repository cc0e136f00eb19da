// The update driver of an installed Sayloft, run as whoever starts it, against the system's
// PackageKit and PolicyKit, with the real tray window (drawn off screen) and the real
// notification client on the session bus it is given: waits for the launch cycle to make an
// update of <package> ready and its notice to be answered, prints what the tray window's
// "update ready" card shows, then quits the way Sayloft does and prints what the quit did with
// the update. Started by the desktop test of updates for an ordinary user (through runuser),
// inside the desktop rig; the test's notification server reads the notice.
//
//   update_as_user <package>
//
// Lines on stdout: route=<atQuit|atRestart|whenAsked>, card=<the card's text; empty when it is
// not shown>, quit=<nothingPending|installed|atRestart|leftPending>, quitMs=<milliseconds>.
#include "app/QuitInstall.h"
#include "platform/desktop/FreedesktopNotifications.h"
#include "platform/packagekit/PackageKitUpdates.h"
#include "platform/SettingsFile.h"
#include "services/common/SettingsKeys.h"
#include "services/settings/AppSettings.h"
#include "services/words/CorrectionsDictionary.h"
#include "services/words/HistoryStore.h"
#include "ui/tray/TrayWindow.h"
#include "ui/tray/TrayWindowContent.h"
#include "ui/tray/TrayWindowContentModel.h"
#include "ui/tray/UpdateReadyCard.h"

#include <QApplication>
#include <QDBusConnection>
#include <QElapsedTimer>
#include <QLabel>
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
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: update_as_user <package>\n");
        return 2;
    }
    const QString home = qEnvironmentVariable("XDG_CONFIG_HOME");
    SettingsFile defaults(home + "/sayloft/defaults.json");
    PackageKitUpdates packages(QDBusConnection::systemBus());
    FreedesktopNotifications notifications(QDBusConnection::sessionBus());
    UpdaterModel updates(defaults, packages, notifications,
        UpdaterModel::Config { QString::fromLocal8Bit(argv[1]), true, qEnvironmentVariable("XDG_DATA_HOME") + "/Sayloft", {} });

    AppSettings settings(defaults, [](bool) {});
    CorrectionsDictionary dictionary(defaults);
    HistoryStore history(defaults);
    TrayWindowContentModel::Hooks hooks;
    hooks.record = [](SupportDiagnostics::Event) {};
    TrayWindowContentModel trayModel(settings, history, hooks);
    TrayWindow window(trayModel, dictionary);
    window.content().showUpdates(updates, {});

    // The launch cycle, bounded: a ready update whose notice the server answered (or that had
    // ten seconds for it), or whatever the cycle ended with.
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, &app, &QCoreApplication::quit);
    limit.start(120'000);
    QElapsedTimer readyFor;
    // A check can run once the framework started, and again once the launch cycle is over.
    int checkOpenings = 0;
    const auto check = [&] {
        const bool ready = updates.presentation().is(UpdatePresentationState::Kind::ready);
        if (ready && !readyFor.isValid())
            readyFor.start();
        const bool noticed = defaults.stringValue(settingKeys::lastNotifiedUpdateVersion.name) == updates.presentation().value;
        if (updates.presentation().is(UpdatePresentationState::Kind::error) || (ready && (noticed || readyFor.hasExpired(10'000)))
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
    // What the open tray window shows.
    window.present({});
    QCoreApplication::processEvents();
    const UpdateReadyCard& card = *window.content().updateReadyCard();
    say("card", card.isVisible() ? card.bodyLabel()->text() : QString());
    window.hide();

    QElapsedTimer took;
    took.start();
    const auto outcome = QuitInstall::run(updates, {});
    const char* outcomes[] = { "nothingPending", "installed", "atRestart", "leftPending" };
    say("quit", outcomes[static_cast<int>(outcome)]);
    say("quitMs", QString::number(took.elapsed()));
    return 0;
}
