/*
 * Drives the updater through its whole life against a fake package manager and a fake clock. A
 * launch goes through probe, refresh, find and, if a newer package turns up, download; each call
 * waits until the test answers it or moves the clock past its limit. The tests then look at three
 * things: the presentation shown to the user, the calls made so far, and the number of relaunches.
 * Installing is a separate step, started by the user or at quit, and the two differ in how they
 * fail. The order of answers matters, because each one triggers the next call.
 */
#include "platform/SettingsFile.h"
#include "services/AppVersion.h"
#include "services/UpdaterModel.h"
#include "support/FakeClock.h"
#include "support/FakeDesktopNotifications.h"
#include "support/FakePackageUpdates.h"
#include "support/TempHome.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace sayloft {
namespace {

using testing::FakeDesktopNotifications;
using testing::FakePackageUpdates;
using testing::failed;
using testing::found;
using State = UpdatePresentationState;

class UpdaterModelTest : public ::testing::Test {
protected:
    // The path is taken from home, so home has to be declared before defaults.
    UpdaterModelTest() : defaults(home.configHome() + "/sayloft/defaults.json") {}

    std::unique_ptr<UpdaterModel> make(bool fromPackage = true)
    {
        // The relaunch function reads relaunchSucceeds when it is called, so a test may change it
        // after making the model. On false the && stops early and relaunches is not counted;
        // otherwise the new count is above zero and the result is true.
        return std::make_unique<UpdaterModel>(defaults, packages, notifications,
            UpdaterModel::Config { "sayloft", fromPackage, noteFolder(), [this] { return relaunchSucceeds && ++relaunches > 0; } });
    }
    QString noteFolder() const { return home.dataHome() + "/Sayloft"; }
    QString notePath() const { return noteFolder() + "/" + UpdaterModel::noteFileName; }
    // A missing note reads as an empty string, so a contains check on it fails instead of passing
    // by accident.
    QString note() const
    {
        QFile file(notePath());
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }
    // Launch: the framework starts and the launch cycle finds nothing.
    std::unique_ptr<UpdaterModel> startedIdle()
    {
        // Making the model already sends the probe; the three answers must follow in this order,
        // since each call is made after the one before it is answered.
        auto model = make();
        EXPECT_TRUE(packages.answer("probe"));
        EXPECT_TRUE(packages.answer("refresh"));
        EXPECT_TRUE(packages.answer("find"));
        return model;
    }
    // Launch: the launch cycle finds and downloads `debianVersion`.
    std::unique_ptr<UpdaterModel> startedReady(const QString& debianVersion = "0.2.0-1")
    {
        auto model = make();
        EXPECT_TRUE(packages.answer("probe"));
        EXPECT_TRUE(packages.answer("refresh"));
        EXPECT_TRUE(packages.answer("find", found("sayloft", debianVersion)));
        EXPECT_TRUE(packages.answer("download"));
        // Lets queued events run, so that callers see the state after the download has been
        // handled.
        testing::processEvents();
        return model;
    }

    testing::TempHome home;
    // The model is not given the clock; advancing it is how tests make limits and the daily cycle
    // run out.
    testing::FakeClock clock;
    SettingsFile defaults;
    FakePackageUpdates packages;
    FakeDesktopNotifications notifications;
    int relaunches = 0;
    bool relaunchSucceeds = true;
};

TEST_F(UpdaterModelTest, LaunchPresentationFollowsTheVersionLaunchedBefore)
{
    // Each call compares the given version with the stored one and then stores it. With nothing
    // stored the state is current; moving to "9.9" gives updated once, and the same call again
    // gives current.
    const QString running = AppVersion::shortVersion();
    EXPECT_EQ(UpdaterModel::initialPresentation(defaults, running), State::current()) << "first launch";
    EXPECT_EQ(defaults.stringValue("Sayloft.lastLaunchedPublicVersion"), running);
    EXPECT_EQ(UpdaterModel::initialPresentation(defaults, running), State::current()) << "same version again";
    EXPECT_EQ(UpdaterModel::initialPresentation(defaults, "9.9"), State::updated("9.9")) << "a new version";
    EXPECT_EQ(UpdaterModel::initialPresentation(defaults, "9.9"), State::current()) << "the new version again";
}

TEST_F(UpdaterModelTest, OutsideItsPackageTheFrameworkFailsToStartAndTheNoteGoesAtTheNextGoodStart)
{
    {
        // The inner scope destroys this model before the second one starts, so the two do not
        // share the note at the same time.
        auto model = make(false);
        EXPECT_EQ(model->presentation(), State::error(UpdaterModel::unavailableMessage));
        EXPECT_FALSE(model->canCheck());
        EXPECT_TRUE(packages.calls.empty()) << "PackageKit is not asked";
        const QStringList lines = note().split('\n');
        // The lines below are read by position up to index 3, so a shorter note has to stop the
        // test here.
        ASSERT_GE(lines.size(), 4);
        EXPECT_TRUE(lines[0].contains("PackageKit"));
        EXPECT_EQ(lines[1], "domain=com.sayloft.updates code=1");
        EXPECT_TRUE(lines[3].startsWith("userInfo="));
        model->checkForUpdates();
        EXPECT_TRUE(packages.calls.empty()) << "a check cannot run";
    }
    auto model = make(true);
    ASSERT_TRUE(packages.answer("probe"));
    // A good probe is enough to remove the note left by the failed start; the cycle that follows
    // need not finish.
    EXPECT_FALSE(QFile::exists(notePath()));
    EXPECT_NE(model->presentation().kind, State::Kind::error);
}

TEST_F(UpdaterModelTest, PackageKitThatIsMissingOrNeverAnswersIsAStartFailure)
{
    {
        auto model = make();
        // The reason given by the package manager goes into the note, while the user sees the
        // fixed unavailable message.
        ASSERT_TRUE(packages.answer("probe", failed("PackageKit is not available on this computer.")));
        EXPECT_EQ(model->presentation(), State::error(UpdaterModel::unavailableMessage));
        EXPECT_TRUE(note().contains("PackageKit is not available on this computer."));
        EXPECT_FALSE(model->canCheck());
    }
    // The first model left a note. Removing it makes the last check prove that the timeout writes
    // one too.
    QFile::remove(notePath());
    auto model = make();
    // Stops one second short of the limit to show that nothing happens early, then takes the last
    // second.
    clock.advance(UpdaterModel::probeLimitSeconds - 1);
    EXPECT_NE(model->presentation().kind, State::Kind::error);
    clock.advance(1);
    EXPECT_EQ(model->presentation(), State::error(UpdaterModel::unavailableMessage));
    EXPECT_TRUE(packages.calls.back()->cancelled);
    EXPECT_TRUE(QFile::exists(notePath()));
}

TEST_F(UpdaterModelTest, TheLaunchCycleDownloadsANewerSayloftWithoutInstallingIt)
{
    auto model = make();
    ASSERT_TRUE(packages.answer("probe"));
    EXPECT_FALSE(model->canCheck()) << "a cycle is running";
    ASSERT_TRUE(packages.answer("refresh"));
    ASSERT_EQ(packages.calls.back()->kind, "find");
    EXPECT_EQ(packages.calls.back()->argument, "sayloft") << "only our own package";
    // The version carries an epoch "1:" and a revision "-1". The package identifier keeps both for
    // the download, while the user is shown plain "0.2.0".
    ASSERT_TRUE(packages.answer("find", found("sayloft", "1:0.2.0-1")));
    EXPECT_EQ(packages.calls.back()->argument, "sayloft;1:0.2.0-1;amd64;local");
    EXPECT_EQ(model->presentation().kind, State::Kind::current) << "not ready before the download";
    ASSERT_TRUE(packages.answer("download"));
    testing::processEvents();

    EXPECT_EQ(model->presentation(), State::ready("0.2.0"));
    EXPECT_TRUE(model->hasInstallHandler());
    EXPECT_TRUE(model->canCheck());
    // The download alone makes the update ready; the install call waits for installAndRelaunch or
    // installOnQuit.
    EXPECT_EQ(packages.count("install"), 0) << "nothing installs unasked";
    ASSERT_EQ(notifications.posted.size(), 1u);
    EXPECT_EQ(notifications.posted[0].title, "Sayloft 0.2.0 is ready");
}

TEST_F(UpdaterModelTest, ACycleRunsAgainEveryDayOfContinuousTime)
{
    auto model = startedIdle();
    EXPECT_EQ(packages.count("refresh"), 1);
    // One second short of the interval brings no new refresh; the following second does, raising
    // the count from 1 to 2.
    clock.advance(UpdaterModel::cycleIntervalSeconds - 1);
    EXPECT_EQ(packages.count("refresh"), 1);
    clock.advance(1);
    EXPECT_EQ(packages.count("refresh"), 2);
    // The repeated cycle is brought to its end, so the third refresh shows that the schedule goes
    // on after a repeat and not just after launch.
    ASSERT_TRUE(packages.answer("refresh"));
    ASSERT_TRUE(packages.answer("find"));
    clock.advance(UpdaterModel::cycleIntervalSeconds);
    EXPECT_EQ(packages.count("refresh"), 3);
}

// One way a cycle can go after launch, with the presentation it must leave behind.
struct CycleCase {
    const char* name;
    // True starts the cycle with checkForUpdates, false by letting the daily interval pass. The
    // same kind of failure shows an error in the first case and leaves the presentation alone in
    // the second.
    bool manual;
    // Drives the cycle after its refresh call was made.
    std::function<void(FakePackageUpdates&, testing::FakeClock&)> drive;
    // Compared once the cycle has ended, not while it runs.
    State expected;
};

TEST_F(UpdaterModelTest, CycleOutcomesReachTheUserOnlyForTheirOwnCheck)
{
    const State unchanged = State::current();
    const std::vector<CycleCase> cases {
        { "no update", true, [](auto& p, auto&) { p.answer("refresh"); p.answer("find"); }, State::current() },
        { "another package's update is ignored", true,
            [](auto& p, auto&) { p.answer("refresh"); p.answer("find", found("powertop", "1.8-1")); }, State::current() },
        { "refresh fails", true, [](auto& p, auto&) { p.answer("refresh", failed("No network connection.")); },
            State::error("No network connection.") },
        { "refresh never finishes", true, [](auto&, auto& c) { c.advance(UpdaterModel::refreshLimitSeconds); },
            State::error("The package manager did not answer in time.") },
        { "version does not parse", true,
            [](auto& p, auto&) { p.answer("refresh"); p.answer("find", found("sayloft", "beta!1")); },
            State::error("The update's version could not be read.") },
        { "download untrusted", true,
            [](auto& p, auto&) {
                p.answer("refresh");
                p.answer("find", found("sayloft", "0.3-1"));
                p.answer("download", failed("The update is not signed by a trusted source, so it was not used.", 31));
            },
            State::error("The update is not signed by a trusted source, so it was not used.") },
        { "daemon stops mid-download", true,
            [](auto& p, auto&) {
                p.answer("refresh");
                p.answer("find", found("sayloft", "0.3-1"));
                p.answer("download", failed("The package manager stopped before the update finished.", 0));
            },
            State::error("The package manager stopped before the update finished.") },
        { "background refresh fails", false, [](auto& p, auto&) { p.answer("refresh", failed("No network connection.")); },
            unchanged },
        { "background download never finishes", false,
            [](auto& p, auto& c) {
                // Refresh and find are answered first, so the download is the one call left to run
                // out of time.
                p.answer("refresh");
                p.answer("find", found("sayloft", "0.3-1"));
                c.advance(UpdaterModel::downloadLimitSeconds);
            },
            unchanged },
    };
    for (const CycleCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one fixture. Old calls are dropped and the stored version is removed, so
        // that each model starts as at a first launch, with the presentation current.
        packages.calls.clear();
        defaults.remove("Sayloft.lastLaunchedPublicVersion");
        auto model = startedIdle();
        if (c.manual) {
            ASSERT_TRUE(model->canCheck());
            model->checkForUpdates();
            // A check the user asked for is shown at once, before any answer arrives.
            EXPECT_EQ(model->presentation(), State::checking());
        } else {
            clock.advance(UpdaterModel::cycleIntervalSeconds);
        }
        c.drive(packages, clock);
        testing::processEvents();
        EXPECT_EQ(model->presentation(), c.expected);
        EXPECT_EQ(packages.count("install"), 0);
        // Whatever the outcome, the cycle has to let go: a new check is possible and no call is
        // left waiting, even after a timeout.
        EXPECT_TRUE(model->canCheck()) << "the cycle ended";
        EXPECT_TRUE(packages.waiting().empty());
    }
}

TEST_F(UpdaterModelTest, ACheckRunsOnlyWhenItCanAndOnlyOneAtATime)
{
    auto model = startedIdle();
    // While the package manager is out of reach a check does nothing: the presentation stays and
    // the count remains at the one refresh from launch.
    packages.setReachable(false);
    EXPECT_FALSE(model->canCheck());
    model->checkForUpdates();
    EXPECT_EQ(model->presentation(), State::current());
    EXPECT_EQ(packages.count("refresh"), 1);

    packages.setReachable(true);
    ASSERT_TRUE(model->canCheck());
    model->checkForUpdates();
    // The second request comes while the first refresh is unanswered and makes no call of its own,
    // so the count goes from 1 to 2 and not to 3.
    model->checkForUpdates();
    EXPECT_EQ(packages.count("refresh"), 2) << "the second check waits for the first";
    EXPECT_FALSE(model->canCheck());
}

TEST_F(UpdaterModelTest, ACheckWhileAnUpdateIsReadyKeepsItReady)
{
    auto model = startedReady();
    // A ready update outranks the check: neither checking nor the later error replaces it, so the
    // user can still install.
    model->checkForUpdates();
    EXPECT_EQ(model->presentation(), State::ready("0.2.0"));
    ASSERT_TRUE(packages.answer("refresh", failed("No network connection.")));
    EXPECT_EQ(model->presentation(), State::ready("0.2.0"));
}

TEST_F(UpdaterModelTest, InstallRunsOnceOnRequestAndReopens)
{
    auto model = startedIdle();
    model->installAndRelaunch();
    EXPECT_EQ(packages.count("install"), 0) << "no update: nothing to install";

    packages.calls.clear();
    // The new model is launched in full before the assignment destroys the idle one, so both use
    // the same fakes for a moment. The calls were cleared beforehand to start the counts at zero.
    model = startedReady("0.2.0-1");
    model->installAndRelaunch();
    EXPECT_EQ(model->presentation(), State::installing("0.2.0"));
    // A second request during the install must not send a second install call.
    model->installAndRelaunch();
    ASSERT_EQ(packages.count("install"), 1);
    EXPECT_EQ(packages.calls.back()->argument, "sayloft;0.2.0-1;amd64;local");
    // The relaunch waits for the install to succeed; reopening earlier would start the old version
    // again.
    EXPECT_EQ(relaunches, 0);
    ASSERT_TRUE(packages.answer("install"));
    EXPECT_EQ(relaunches, 1);
    EXPECT_EQ(model->presentation(), State::installing("0.2.0")) << "until this copy quits";
}

TEST_F(UpdaterModelTest, AnInstalledUpdateThatCannotReopenSaysSo)
{
    // The install itself succeeds here. Since just the reopening fails, the message asks the user
    // to open the app by hand instead of reporting a failed update.
    relaunchSucceeds = false;
    auto model = startedReady();
    model->installAndRelaunch();
    ASSERT_TRUE(packages.answer("install"));
    EXPECT_EQ(model->presentation(), State::error(UpdaterModel::reopenByHandMessage));
}

TEST_F(UpdaterModelTest, AnInstallThatFailsOrHangsShowsItsErrorAndDoesNotReopen)
{
    // The endings are functions because each must run after its own model has sent the install
    // call; they reach the fakes through the fixture.
    const std::vector<std::pair<const char*, std::function<void()>>> endings {
        { "permission refused", [&] { packages.answer("install", failed("Updating Sayloft needs an administrator's permission, which was not given.", 48)); } },
        { "never finishes", [&] { clock.advance(UpdaterModel::installLimitSeconds); } },
    };
    for (const auto& [name, end] : endings) {
        SCOPED_TRACE(name);
        packages.calls.clear();
        auto model = startedReady();
        model->installAndRelaunch();
        end();
        EXPECT_EQ(model->presentation().kind, State::Kind::error);
        EXPECT_FALSE(model->presentation().value.isEmpty());
        EXPECT_EQ(relaunches, 0);
        EXPECT_TRUE(model->canCheck());
        // After a failed install on request the handler is used up, so a second call changes
        // nothing and the count stays 1. A failed install at quit behaves differently and keeps
        // the update pending.
        model->installAndRelaunch();
        EXPECT_EQ(packages.count("install"), 1) << "a failed install is not retried unasked";
    }
}

TEST_F(UpdaterModelTest, AtQuitAPendingUpdateInstallsWithoutAskingAndWithinItsLimit)
{
    // An empty entry means no answer yet, which differs from false, the answer that nothing was
    // installed.
    std::vector<std::optional<bool>> outcomes;
    auto quit = [&](UpdaterModel& model) {
        outcomes.push_back(std::nullopt);
        // The callback keeps an index and not a reference, because a later push_back may move the
        // elements while an install is still waiting.
        const size_t slot = outcomes.size() - 1;
        model.installOnQuit([&outcomes, slot](bool installed) { outcomes[slot] = installed; });
        return slot;
    };

    auto idle = startedIdle();
    EXPECT_FALSE(idle->hasPendingUpdate());
    // The callback has to run inside installOnQuit here, since the entry is read as soon as quit
    // returns.
    EXPECT_EQ(outcomes[quit(*idle)], false) << "nothing pending: answered at once";
    EXPECT_EQ(packages.count("install"), 0);

    packages.calls.clear();
    auto model = startedReady("0.2.0-1");
    ASSERT_TRUE(model->hasPendingUpdate());
    const size_t installed = quit(*model);
    ASSERT_EQ(packages.count("install"), 1);
    EXPECT_EQ(packages.calls.back()->argument, "sayloft;0.2.0-1;amd64;local");
    EXPECT_EQ(packages.calls.back()->interaction, PackageUpdates::Interaction::never) << "nobody is left to answer a password dialog";
    EXPECT_FALSE(model->canCheck()) << "no check starts beside the install";
    // The second quit is answered false at once, while the first keeps waiting for the install and
    // gets true below.
    EXPECT_EQ(outcomes[quit(*model)], false) << "a second quit while installing starts no second install";
    EXPECT_EQ(packages.count("install"), 1);
    ASSERT_TRUE(packages.answer("install"));
    EXPECT_EQ(outcomes[installed], true);
    EXPECT_FALSE(model->hasPendingUpdate());
    EXPECT_EQ(relaunches, 0) << "a quit does not reopen";
}

TEST_F(UpdaterModelTest, AQuitInstallThatFailsOrHangsLeavesTheUpdatePendingAndOffered)
{
    const std::vector<std::pair<const char*, std::function<void()>>> endings {
        { "needs a password", [&] { packages.answer("install", failed("Updating Sayloft needs an administrator's permission, which was not given.", 48)); } },
        { "never finishes", [&] { clock.advance(UpdaterModel::quitInstallLimitSeconds); } },
    };
    for (const auto& [name, end] : endings) {
        SCOPED_TRACE(name);
        packages.calls.clear();
        auto model = startedReady();
        std::optional<bool> outcome;
        model->installOnQuit([&](bool installed) { outcome = installed; });
        // For the call that hangs, the full limit added by its ending comes on top of this, so it
        // is well past the limit by then.
        clock.advance(UpdaterModel::quitInstallLimitSeconds - 1);
        EXPECT_FALSE(outcome) << "still within the limit";
        end();
        EXPECT_EQ(outcome, false);
        // No error is shown after a failed quit install. The update goes back to ready with its
        // handler, so the user or the next quit can try again.
        EXPECT_EQ(model->presentation(), State::ready("0.2.0")) << "still offered";
        EXPECT_TRUE(model->hasPendingUpdate()) << "tried again at the next quit";
        EXPECT_TRUE(model->canCheck());
        EXPECT_TRUE(model->hasInstallHandler());
        EXPECT_EQ(relaunches, 0);
        // A refused install has already been answered; just the hanging one still has a call to
        // cancel.
        if (std::string(name) == "never finishes") {
            EXPECT_TRUE(packages.calls.back()->cancelled) << "the package manager is asked to stop";
        }
    }
}

TEST_F(UpdaterModelTest, TheLatestReadyUpdateReplacesTheEarlierOne)
{
    auto model = startedIdle();
    int first = 0, second = 0;
    // The handlers are given directly, without the package manager, to show which one is kept. The
    // second replaces the first, so the install runs it once and the first stays at 0.
    model->handleUpdateReady("1.1", [&] { ++first; });
    model->handleUpdateReady("1.2", [&] { ++second; });
    EXPECT_EQ(model->presentation(), State::ready("1.2"));
    model->installAndRelaunch();
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
    EXPECT_EQ(model->presentation(), State::installing("1.2"));
}

TEST_F(UpdaterModelTest, PresentationNotifiesOnlyOnChange)
{
    auto model = startedIdle();
    // The spy counts signals from here on, so those sent during launch are left out. Setting the
    // state it already has sends none, and setting updated "1.0" twice sends one.
    QSignalSpy spy(model.get(), &UpdaterModel::presentationChanged);
    model->setPresentation(State::current());
    EXPECT_EQ(spy.count(), 0);
    model->setPresentation(State::updated("1.0"));
    model->setPresentation(State::updated("1.0"));
    EXPECT_EQ(spy.count(), 1);
}

} // namespace
} // namespace sayloft
