/*
 * Drives the updater through whole launches against a fake package manager. A check runs as a
 * chain of calls, probe at start, then refresh, find, prepared, download and a question to the
 * policy, and a test must answer them in that order, since each call is made only after the one
 * before it was answered. The policy's answer picks the route an update takes at quit. Time limits
 * and the daily cycle follow the fake clock, and settings and the start-failure note live in a
 * temporary home, so models built one after another share them as successive launches would.
 */
#include "platform/SettingsFile.h"
#include "services/common/AppVersion.h"
#include "services/updates/UpdateReadyTexts.h"
#include "services/updates/UpdaterModel.h"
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
    // The home is declared first, so it exists before the settings path is taken from it.
    UpdaterModelTest() : defaults(home.configHome() + "/sayloft/defaults.json") {}

    std::unique_ptr<UpdaterModel> make(bool fromPackage = true)
    {
        // The relaunch callback counts only calls that succeed: with relaunchSucceeds off, the &&
        // stops before the increment and returns false. It reads the fixture at call time, so a
        // test may set the flag before or after making the model.
        return std::make_unique<UpdaterModel>(defaults, packages, notifications,
            UpdaterModel::Config { "sayloft", fromPackage, noteFolder(), [this] { return relaunchSucceeds && ++relaunches > 0; } });
    }
    QString noteFolder() const { return home.dataHome() + "/Sayloft"; }
    QString notePath() const { return noteFolder() + "/" + UpdaterModel::noteFileName; }
    QString note() const
    {
        QFile file(notePath());
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }
    // Launch: the framework starts and the launch cycle finds nothing.
    std::unique_ptr<UpdaterModel> startedIdle()
    {
        auto model = make();
        // EXPECT is used in the helpers that return a model, because ASSERT compiles only in
        // functions that return void.
        EXPECT_TRUE(packages.answer("probe"));
        EXPECT_TRUE(packages.answer("refresh"));
        EXPECT_TRUE(packages.answer("find"));
        return model;
    }
    // Launch: the launch cycle finds and downloads `debianVersion`, and the policy answers `rights`.
    std::unique_ptr<UpdaterModel> startedReady(const QString& debianVersion = "0.2.0-1", InstallRights rights = { true, true })
    {
        auto model = make();
        EXPECT_TRUE(packages.answer("probe"));
        EXPECT_TRUE(packages.answer("refresh"));
        EXPECT_TRUE(packages.answer("find", found("sayloft", debianVersion)));
        EXPECT_TRUE(packages.answer("prepared"));
        EXPECT_TRUE(packages.answer("download"));
        // The pair is the right to install now and the right to the offline update, in that order;
        // the version becomes ready only after this answer.
        EXPECT_TRUE(packages.answerRights(rights));
        testing::processEvents();
        return model;
    }

    testing::TempHome home;
    testing::FakeClock clock;
    SettingsFile defaults;
    FakePackageUpdates packages;
    FakeDesktopNotifications notifications;
    int relaunches = 0;
    bool relaunchSucceeds = true;
};

TEST_F(UpdaterModelTest, LaunchPresentationFollowsTheVersionLaunchedBefore)
{
    const QString running = AppVersion::shortVersion();
    // Each call also stores the version it was given, so the result of one call depends on the
    // call before: 9.9 counts as updated once and as current the next time.
    EXPECT_EQ(UpdaterModel::initialPresentation(defaults, running), State::current()) << "first launch";
    EXPECT_EQ(defaults.stringValue("Sayloft.lastLaunchedPublicVersion"), running);
    EXPECT_EQ(UpdaterModel::initialPresentation(defaults, running), State::current()) << "same version again";
    EXPECT_EQ(UpdaterModel::initialPresentation(defaults, "9.9"), State::updated("9.9")) << "a new version";
    EXPECT_EQ(UpdaterModel::initialPresentation(defaults, "9.9"), State::current()) << "the new version again";
}

TEST_F(UpdaterModelTest, OutsideItsPackageTheFrameworkFailsToStartAndTheNoteGoesAtTheNextGoodStart)
{
    {
        // Built as if not installed from the package, so the start fails in the constructor before
        // the first probe.
        auto model = make(false);
        EXPECT_EQ(model->presentation(), State::error(UpdaterModel::unavailableMessage));
        EXPECT_FALSE(model->canCheck());
        EXPECT_TRUE(packages.calls.empty()) << "PackageKit is not asked";
        const QStringList lines = note().split('\n');
        ASSERT_GE(lines.size(), 4);
        EXPECT_TRUE(lines[0].contains("PackageKit"));
        EXPECT_EQ(lines[1], "domain=com.sayloft.updates code=1");
        EXPECT_TRUE(lines[3].startsWith("userInfo="));
        model->checkForUpdates();
        EXPECT_TRUE(packages.calls.empty()) << "a check cannot run";
    }
    // The note from the failed start above is still in the shared home, and the answered probe is
    // what removes it.
    auto model = make(true);
    ASSERT_TRUE(packages.answer("probe"));
    EXPECT_FALSE(QFile::exists(notePath()));
    EXPECT_NE(model->presentation().kind, State::Kind::error);
}

TEST_F(UpdaterModelTest, PackageKitThatIsMissingOrNeverAnswersIsAStartFailure)
{
    {
        auto model = make();
        ASSERT_TRUE(packages.answer("probe", failed("PackageKit is not available on this computer.")));
        EXPECT_EQ(model->presentation(), State::error(UpdaterModel::unavailableMessage));
        EXPECT_TRUE(note().contains("PackageKit is not available on this computer."));
        EXPECT_FALSE(model->canCheck());
    }
    // Removed so that the last check can only pass if the second start writes a note of its own.
    QFile::remove(notePath());
    auto model = make();
    // One second short of the limit nothing may have failed yet; the next second reaches it
    // exactly. The unanswered probe is then cancelled.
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
    // The epoch and revision matter here: the package id keeps 1:0.2.0-1 in full, while the user
    // sees 0.2.0.
    ASSERT_TRUE(packages.answer("find", found("sayloft", "1:0.2.0-1")));
    EXPECT_EQ(packages.calls.back()->kind, "prepared") << "what is prepared for the offline update is read first";
    EXPECT_EQ(model->presentation().kind, State::Kind::current) << "not ready before the download";
    ASSERT_TRUE(packages.answer("prepared"));
    EXPECT_EQ(packages.calls.back()->argument, "sayloft;1:0.2.0-1;amd64;local");
    ASSERT_TRUE(packages.answer("download"));
    EXPECT_EQ(model->presentation().kind, State::Kind::current) << "not ready before the policy answered";
    ASSERT_TRUE(packages.answerRights({ true, true }));
    testing::processEvents();

    EXPECT_EQ(model->presentation(), State::ready("0.2.0"));
    EXPECT_TRUE(model->hasInstallHandler());
    EXPECT_TRUE(model->canCheck());
    EXPECT_EQ(packages.count("install"), 0) << "nothing installs unasked";
    ASSERT_EQ(notifications.posted.size(), 1u);
    EXPECT_EQ(notifications.posted[0].title, "Sayloft 0.2.0 is ready");
}

TEST_F(UpdaterModelTest, ACycleRunsAgainEveryDayOfContinuousTime)
{
    auto model = startedIdle();
    EXPECT_EQ(packages.count("refresh"), 1);
    // The boundary is checked from both sides: a second before the interval is over the count
    // stays 1, and the last second starts the next cycle.
    clock.advance(UpdaterModel::cycleIntervalSeconds - 1);
    EXPECT_EQ(packages.count("refresh"), 1);
    clock.advance(1);
    EXPECT_EQ(packages.count("refresh"), 2);
    // Answered to the end, so that the third refresh comes from a new cycle and not from one left
    // open.
    ASSERT_TRUE(packages.answer("refresh"));
    ASSERT_TRUE(packages.answer("find"));
    clock.advance(UpdaterModel::cycleIntervalSeconds);
    EXPECT_EQ(packages.count("refresh"), 3);
}

// One way for a cycle to go, from its refresh on, and what the user then sees. With manual set the
// user asked for the check, otherwise the interval started it.
struct CycleCase {
    const char* name;
    bool manual;
    // Drives the cycle after its refresh call was made.
    std::function<void(FakePackageUpdates&, testing::FakeClock&)> drive;
    State expected;
};

TEST_F(UpdaterModelTest, CycleOutcomesReachTheUserOnlyForTheirOwnCheck)
{
    // A background cycle that fails leaves the state as it was, while the same failure of a manual
    // check is shown: a missing network is an error in one case and nothing in the other.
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
                p.answer("prepared");
                p.answer("download", failed("The update is not signed by a trusted source, so it was not used.", 31));
            },
            State::error("The update is not signed by a trusted source, so it was not used.") },
        { "daemon stops mid-download", true,
            [](auto& p, auto&) {
                p.answer("refresh");
                p.answer("find", found("sayloft", "0.3-1"));
                p.answer("prepared");
                p.answer("download", failed("The package manager stopped before the update finished.", 0));
            },
            State::error("The package manager stopped before the update finished.") },
        { "what is prepared cannot be read", true,
            [](auto& p, auto&) {
                p.answer("refresh");
                p.answer("find", found("sayloft", "0.3-1"));
                p.answer("prepared", failed("The offline update is not available on this computer."));
            },
            State::error("The offline update is not available on this computer.") },
        { "a refresh the policy refuses still looks in the lists as they are", true,
            [](auto& p, auto&) {
                // A refusal by the policy differs from other refresh failures: the flag lets the
                // cycle go on to find, which is why this case still has a find to answer and ends
                // without an error.
                PackageOutcome refused = failed("Updating Sayloft needs an administrator's permission, which was not given.", 48);
                refused.error->refusedByPolicy = true;
                p.answer("refresh", refused);
                p.answer("find");
            },
            State::current() },
        { "background refresh fails", false, [](auto& p, auto&) { p.answer("refresh", failed("No network connection.")); },
            unchanged },
        { "background download never finishes", false,
            [](auto& p, auto& c) {
                p.answer("refresh");
                p.answer("find", found("sayloft", "0.3-1"));
                p.answer("prepared");
                // With the download left unanswered, only its time limit can end the cycle.
                c.advance(UpdaterModel::downloadLimitSeconds);
            },
            unchanged },
    };
    for (const CycleCase& c : cases) {
        SCOPED_TRACE(c.name);
        packages.calls.clear();
        // Makes the next model start as on a first launch, in the current state.
        defaults.remove("Sayloft.lastLaunchedPublicVersion");
        auto model = startedIdle();
        if (c.manual) {
            ASSERT_TRUE(model->canCheck());
            model->checkForUpdates();
            EXPECT_EQ(model->presentation(), State::checking());
        } else {
            clock.advance(UpdaterModel::cycleIntervalSeconds);
        }
        c.drive(packages, clock);
        testing::processEvents();
        EXPECT_EQ(model->presentation(), c.expected);
        EXPECT_EQ(packages.count("install"), 0);
        EXPECT_TRUE(model->canCheck()) << "the cycle ended";
        // A call that ran into its limit must be closed too, not left waiting for an answer.
        EXPECT_TRUE(packages.waiting().empty());
    }
}

TEST_F(UpdaterModelTest, ACheckRunsOnlyWhenItCanAndOnlyOneAtATime)
{
    auto model = startedIdle();
    packages.setReachable(false);
    EXPECT_FALSE(model->canCheck());
    model->checkForUpdates();
    EXPECT_EQ(model->presentation(), State::current());
    // The one refresh is from launch, so the refused check made no call.
    EXPECT_EQ(packages.count("refresh"), 1);

    packages.setReachable(true);
    ASSERT_TRUE(model->canCheck());
    model->checkForUpdates();
    model->checkForUpdates();
    EXPECT_EQ(packages.count("refresh"), 2) << "the second check waits for the first";
    EXPECT_FALSE(model->canCheck());
}

TEST_F(UpdaterModelTest, ACheckWhileAnUpdateIsReadyKeepsItReady)
{
    auto model = startedReady();
    model->checkForUpdates();
    // Neither the checking state nor, below, the failed refresh may take the offer off the screen,
    // although the user asked for this check.
    EXPECT_EQ(model->presentation(), State::ready("0.2.0"));
    ASSERT_TRUE(packages.answer("refresh", failed("No network connection.")));
    EXPECT_EQ(model->presentation(), State::ready("0.2.0"));
}

TEST_F(UpdaterModelTest, InstallRunsOnceOnRequestAndReopens)
{
    auto model = startedIdle();
    model->installAndRelaunch();
    EXPECT_EQ(packages.count("install"), 0) << "no update: nothing to install";

    // The new model is built and driven while the idle one still exists; the assignment destroys
    // that one only afterwards. Clearing the calls leaves only those of the new model in the list.
    packages.calls.clear();
    model = startedReady("0.2.0-1");
    model->installAndRelaunch();
    EXPECT_EQ(model->presentation(), State::installing("0.2.0"));
    model->installAndRelaunch();
    ASSERT_EQ(packages.count("install"), 1);
    EXPECT_EQ(packages.calls.back()->argument, "sayloft;0.2.0-1;amd64;local");
    EXPECT_EQ(relaunches, 0);
    // Reopening waits for the install to succeed, and the state stays at installing because
    // nothing follows it in this process.
    ASSERT_TRUE(packages.answer("install"));
    EXPECT_EQ(relaunches, 1);
    EXPECT_EQ(model->presentation(), State::installing("0.2.0")) << "until this copy quits";
}

TEST_F(UpdaterModelTest, AnInstalledUpdateThatCannotReopenSaysSo)
{
    relaunchSucceeds = false;
    auto model = startedReady();
    model->installAndRelaunch();
    ASSERT_TRUE(packages.answer("install"));
    // The update is already installed at this point, so the failure shown concerns the reopening,
    // not the install.
    EXPECT_EQ(model->presentation(), State::error(UpdaterModel::reopenByHandMessage));
}

TEST_F(UpdaterModelTest, AnInstallThatIsRefusedCancelledOrHangsSaysWhyAndStaysOffered)
{
    const std::vector<std::pair<const char*, std::function<void()>>> endings {
        { "permission refused", [&] { packages.answer("install", failed("Updating Sayloft needs an administrator's permission, which was not given.", 48)); } },
        { "password dialog cancelled", [&] { packages.answer("install", failed("The update was cancelled.", 17)); } },
        { "never finishes", [&] { clock.advance(UpdaterModel::installLimitSeconds); } },
    };
    for (const auto& [name, end] : endings) {
        SCOPED_TRACE(name);
        packages.calls.clear();
        // Without the right to install freely, the install has to be allowed to ask for a
        // password.
        auto model = startedReady("0.2.0-1", { false, true });
        model->installAndRelaunch();
        ASSERT_EQ(packages.calls.back()->interaction, PackageUpdates::Interaction::mayAsk) << "the desktop may ask for the password";
        // Attached after the install began, so it counts only the redraws that the failure causes.
        QSignalSpy redraws(model.get(), &UpdaterModel::presentationChanged);
        end();
        EXPECT_EQ(model->presentation(), State::ready("0.2.0")) << "the download is still offered";
        EXPECT_FALSE(model->installProblem().isEmpty());
        EXPECT_GE(redraws.count(), 1);
        EXPECT_TRUE(model->hasPendingUpdate()) << "and still follows its route at quit";
        EXPECT_EQ(relaunches, 0);
        EXPECT_TRUE(model->canCheck());
        EXPECT_EQ(packages.count("install"), 1) << "a failed install is not retried unasked";
        // The failed try keeps the download, so a new request goes straight to a second install
        // call and clears the old problem text.
        model->installAndRelaunch();
        EXPECT_EQ(packages.count("install"), 2) << "asking again tries again";
        EXPECT_TRUE(model->installProblem().isEmpty());
        EXPECT_EQ(model->presentation(), State::installing("0.2.0"));
    }
}

TEST_F(UpdaterModelTest, AtQuitAPendingUpdateInstallsWithoutAskingAndWithinItsLimit)
{
    using Outcome = UpdaterModel::QuitOutcome;
    // One slot for each quit, empty until its callback runs; an empty slot equals no outcome, so a
    // missing answer fails the comparison.
    std::vector<std::optional<Outcome>> outcomes;
    auto quit = [&](UpdaterModel& model) {
        outcomes.push_back(std::nullopt);
        // An index rather than a reference, as a later push_back may move the elements while an
        // earlier quit still waits.
        const size_t slot = outcomes.size() - 1;
        model.installOnQuit([&outcomes, slot](Outcome outcome) { outcomes[slot] = outcome; });
        return slot;
    };

    auto idle = startedIdle();
    EXPECT_FALSE(idle->hasPendingUpdate());
    // No events are run in between, so the callback must have been called inside installOnQuit.
    EXPECT_EQ(outcomes[quit(*idle)], Outcome::nothingPending) << "nothing pending: answered at once";
    EXPECT_EQ(packages.count("install"), 0);

    packages.calls.clear();
    auto model = startedReady("0.2.0-1");
    ASSERT_TRUE(model->hasPendingUpdate());
    ASSERT_EQ(model->route(), UpdateInstallRoute::atQuit);
    const size_t installed = quit(*model);
    ASSERT_EQ(packages.count("install"), 1);
    EXPECT_EQ(packages.calls.back()->argument, "sayloft;0.2.0-1;amd64;local");
    EXPECT_EQ(packages.calls.back()->interaction, PackageUpdates::Interaction::never) << "nobody is left to answer a password dialog";
    EXPECT_FALSE(model->canCheck()) << "no check starts beside the install";
    EXPECT_EQ(outcomes[quit(*model)], Outcome::leftPending) << "a second quit while installing starts no second install";
    EXPECT_EQ(packages.count("install"), 1);
    ASSERT_TRUE(packages.answer("install"));
    EXPECT_EQ(outcomes[installed], Outcome::installed);
    EXPECT_FALSE(model->hasPendingUpdate());
    EXPECT_EQ(relaunches, 0) << "a quit does not reopen";
}

TEST_F(UpdaterModelTest, ThePolicysAnswerChoosesTheQuitPathAndWhatTheCardAndNoticeSay)
{
    using Outcome = UpdaterModel::QuitOutcome;
    // A row ties the rights to the route, the texts shown and the calls made at quit. An empty
    // call list means the quit has nothing to do and answers at once.
    struct Case {
        const char* name;
        InstallRights rights;
        UpdateInstallRoute route;
        QString card;
        QString notice;
        QStringList quitCalls; // what the quit asks of the package manager
        Outcome outcome;
    };
    const QString id = "sayloft;0.2.0-1;amd64;local";
    // The right to install wins over the offline update: with both granted the quit installs. With
    // only the offline right it first reads what is prepared, then triggers it, and the update
    // stays pending until the restart. With neither, nothing runs without the user.
    const std::vector<Case> cases {
        { "install allowed", { true, false }, UpdateInstallRoute::atQuit,
            "Version 0.2.0 is downloaded. It will install automatically when you quit Sayloft.",
            "Click to install and reopen now, or the update will install automatically when you quit.", { "install" }, Outcome::installed },
        { "install and offline update allowed", { true, true }, UpdateInstallRoute::atQuit,
            "Version 0.2.0 is downloaded. It will install automatically when you quit Sayloft.",
            "Click to install and reopen now, or the update will install automatically when you quit.", { "install" }, Outcome::installed },
        { "only the offline update allowed", { false, true }, UpdateInstallRoute::atRestart,
            "Version 0.2.0 is downloaded. It will install automatically when you restart your computer.",
            "Click to install and reopen now, or the update will install automatically when you restart your computer.",
            { "prepared", "trigger" }, Outcome::atRestart },
        { "nothing allowed", { false, false }, UpdateInstallRoute::whenAsked,
            "Version 0.2.0 is downloaded. Install and Reopen asks for an administrator's password.",
            "Click to install and reopen now; installing asks for an administrator's password.", {}, Outcome::leftPending },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        packages.calls.clear();
        notifications.posted.clear();
        // 0.2.0 was announced by the round before; still stored, it would keep this round's notice
        // from being posted.
        defaults.remove("Sayloft.lastNotifiedUpdateVersion");
        auto model = startedReady("0.2.0-1", c.rights);
        EXPECT_EQ(UpdateInstallRoutes::choose(c.rights), c.route);
        EXPECT_EQ(model->route(), c.route);
        EXPECT_EQ(UpdateReadyTexts::cardBody(model->route(), "0.2.0"), c.card);
        ASSERT_EQ(notifications.posted.size(), 1u);
        EXPECT_EQ(notifications.posted[0].body, c.notice);
        EXPECT_EQ(model->quitHasWork(), !c.quitCalls.isEmpty());

        // From here on the list holds just the calls made by the quit, which must match the row in
        // order.
        packages.calls.clear();
        std::optional<Outcome> outcome;
        model->installOnQuit([&](Outcome o) { outcome = o; });
        for (const QString& kind : c.quitCalls) {
            ASSERT_FALSE(outcome) << "waits for " << kind.toStdString();
            // The prepared list must hold our id for the trigger to follow; another tool's package
            // beside it does no harm. Install and trigger answer with an empty outcome, which
            // means success.
            ASSERT_TRUE(packages.answer(kind, kind == "prepared" ? testing::prepared({ "gnome-foo;2;amd64;debian", id }) : PackageOutcome {}));
        }
        EXPECT_EQ(packages.kinds(), c.quitCalls);
        if (!c.quitCalls.isEmpty() && c.quitCalls.front() == "install") {
            EXPECT_EQ(packages.calls.front()->interaction, PackageUpdates::Interaction::never);
        }
        EXPECT_EQ(outcome, c.outcome);
        EXPECT_EQ(model->hasPendingUpdate(), c.outcome != Outcome::installed) << "offered until it is installed";
    }
    // A policy that does not answer in time allows nothing, and the card promises nothing.
    packages.calls.clear();
    auto model = make();
    packages.answer("probe");
    packages.answer("refresh");
    packages.answer("find", found("sayloft", "0.3.0-1"));
    packages.answer("prepared");
    packages.answer("download");
    EXPECT_EQ(model->presentation().kind, State::Kind::current);
    // The rights are left unanswered. Reaching the limit makes the version ready all the same, but
    // on the route that waits for the user.
    clock.advance(UpdaterModel::policyLimitSeconds);
    EXPECT_EQ(model->presentation(), State::ready("0.3.0"));
    EXPECT_EQ(model->route(), UpdateInstallRoute::whenAsked);
}

TEST_F(UpdaterModelTest, ADownloadKeepsWhatOtherToolsPreparedAndTheQuitTriggersOnlyAPreparedListThatHoldsOurs)
{
    using Outcome = UpdaterModel::QuitOutcome;
    auto model = make();
    packages.answer("probe");
    packages.answer("refresh");
    packages.answer("find", found("sayloft", "0.2.0-1"));
    // Another tool's download, and an older one of ours, are prepared already.
    ASSERT_TRUE(packages.answer("prepared", testing::prepared({ "gnome-foo;2;amd64;debian", "sayloft;0.1.5-1;amd64;local" })));
    ASSERT_EQ(packages.calls.back()->kind, "download");
    // The new list is the prepared one with our older 0.1.5-1 taken out and 0.2.0-1 put at the
    // end. Downloading ours alone would drop the other tool's package from the offline update.
    EXPECT_EQ(packages.calls.back()->argument, "gnome-foo;2;amd64;debian,sayloft;0.2.0-1;amd64;local");
    packages.answer("download");
    packages.answerRights({ false, true });
    ASSERT_EQ(model->route(), UpdateInstallRoute::atRestart);

    // Three ways the quit can fail to find our package in the list; each must leave the update
    // pending and trigger nothing.
    const std::vector<std::pair<const char*, PackageOutcome>> replaced {
        { "another tool prepared a list of its own since", testing::prepared({ "gnome-foo;3;amd64;debian" }) },
        { "nothing is prepared any more", PackageOutcome {} },
        { "the list cannot be read", failed("The offline update is not available on this computer.") },
    };
    for (const auto& [name, answer] : replaced) {
        SCOPED_TRACE(name);
        packages.calls.clear();
        std::optional<Outcome> outcome;
        model->installOnQuit([&](Outcome o) { outcome = o; });
        ASSERT_TRUE(packages.answer("prepared", answer));
        EXPECT_EQ(outcome, Outcome::leftPending);
        EXPECT_EQ(packages.count("trigger"), 0) << "another tool's list is not triggered in our name";
        EXPECT_TRUE(model->hasPendingUpdate());
        EXPECT_TRUE(model->canCheck());
    }
    // The offline update that never answers: the quit goes on within its limit.
    packages.calls.clear();
    std::optional<Outcome> outcome;
    model->installOnQuit([&](Outcome o) { outcome = o; });
    ASSERT_TRUE(packages.answer("prepared", testing::prepared({ "sayloft;0.2.0-1;amd64;local" })));
    clock.advance(UpdaterModel::offlineLimitSeconds);
    EXPECT_EQ(outcome, Outcome::leftPending);
    EXPECT_TRUE(packages.calls.back()->cancelled);
    // A quit by this route can wait for two calls in turn, the reading and the trigger, so both
    // limits together must fit into the time set for an install at quit.
    static_assert(2 * UpdaterModel::offlineLimitSeconds < UpdaterModel::quitInstallLimitSeconds);
}

TEST_F(UpdaterModelTest, AnUpdateThePackageManagerHoldsBackIsNotDownloaded)
{
    auto model = startedIdle();
    model->checkForUpdates();
    packages.answer("refresh");
    // Found but held back ends the check like no update at all: the cycle stops after find, with
    // no error and nothing left waiting.
    ASSERT_TRUE(packages.answer("find", testing::blocked("sayloft", "0.3.0-1")));
    testing::processEvents();
    EXPECT_EQ(packages.count("prepared"), 0);
    EXPECT_EQ(packages.count("download"), 0);
    EXPECT_EQ(model->presentation(), State::current());
    EXPECT_TRUE(packages.waiting().empty());
    EXPECT_TRUE(model->canCheck());
}

TEST_F(UpdaterModelTest, TheLatestReadyUpdateReplacesTheEarlierOne)
{
    auto model = startedIdle();
    int first = 0, second = 0;
    // Hands the model its install action directly, without the package manager, so the counters
    // show which of the two runs.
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
    // Attached after the launch, whose own changes would otherwise count.
    QSignalSpy spy(model.get(), &UpdaterModel::presentationChanged);
    model->setPresentation(State::current());
    EXPECT_EQ(spy.count(), 0);
    model->setPresentation(State::updated("1.0"));
    // The same state and version again is no change, so the count stays at 1.
    model->setPresentation(State::updated("1.0"));
    EXPECT_EQ(spy.count(), 1);
}

} // namespace
} // namespace sayloft
