// The quit's install of a pending update (the route that installs at quit) that the package
// manager refuses, or that never ends: the quit goes on within its limit, and the update stays
// pending and offered. The limit passes on the fake clock while the quit's own loop runs.
#include "app/QuitInstall.h"
#include "platform/SettingsFile.h"

#include "support/FakeClock.h"
#include "support/FakeDesktopNotifications.h"
#include "support/FakePackageUpdates.h"
#include "support/TempHome.h"

#include <QTimer>
#include <gtest/gtest.h>

#include <optional>

namespace sayloft {
namespace {

using testing::FakePackageUpdates;
using Outcome = UpdaterModel::QuitOutcome;
using State = UpdatePresentationState;

class QuitInstallTest : public ::testing::Test {
protected:
    QuitInstallTest() : defaults(home.configHome() + "/sayloft/defaults.json") {}

    // Launch: the launch cycle downloads 0.2.0 and the policy lets this user install it.
    std::unique_ptr<UpdaterModel> startedReady()
    {
        auto model = std::make_unique<UpdaterModel>(defaults, packages, notifications,
            UpdaterModel::Config { "sayloft", true, home.dataHome() + "/Sayloft", [this] { return ++relaunches > 0; } });
        EXPECT_TRUE(packages.answer("probe"));
        EXPECT_TRUE(packages.answer("refresh"));
        EXPECT_TRUE(packages.answer("find", testing::found("sayloft", "0.2.0-1")));
        EXPECT_TRUE(packages.answer("prepared"));
        EXPECT_TRUE(packages.answer("download"));
        EXPECT_TRUE(packages.answerRights({ true, false }));
        testing::processEvents();
        return model;
    }

    testing::TempHome home;
    testing::FakeClock clock;
    SettingsFile defaults;
    FakePackageUpdates packages;
    testing::FakeDesktopNotifications notifications;
    int relaunches = 0;
};

TEST_F(QuitInstallTest, AnInstallThatIsRefusedOrHangsEndsTheQuitWithinItsLimitAndTheUpdateStaysOffered)
{
    PackageOutcome refused = testing::failed("Updating Sayloft needs an administrator's permission, which was not given.", 48);
    refused.error->refusedByPolicy = true;
    struct Case {
        const char* name;
        bool hangs; // otherwise the package manager refuses the install
    };
    const Case cases[] = { { "refused: nobody is there to give a password", false }, { "hangs past the limit", true } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        packages.calls.clear();
        relaunches = 0;
        auto model = startedReady();
        ASSERT_EQ(model->route(), UpdateInstallRoute::atQuit);
        ASSERT_TRUE(model->quitHasWork());
        packages.calls.clear();

        int preparedForWaiting = 0;
        bool waitedWithinTheLimit = false;
        bool cancelled = false;
        QTimer::singleShot(0, [&] {
            // Just short of the limit the quit still waits for the install.
            clock.advance(UpdaterModel::quitInstallLimitSeconds - 1);
            waitedWithinTheLimit = packages.waiting().size() == 1 && packages.calls.back()->kind == "install";
            if (c.hangs) {
                clock.advance(1);
                cancelled = packages.calls.back()->cancelled;
            } else {
                EXPECT_TRUE(packages.answer("install", refused));
            }
        });
        const Outcome outcome = QuitInstall::run(*model, [&] { ++preparedForWaiting; });

        EXPECT_EQ(outcome, Outcome::leftPending);
        EXPECT_EQ(preparedForWaiting, 1);
        EXPECT_TRUE(waitedWithinTheLimit);
        ASSERT_EQ(packages.kinds(), QStringList { "install" });
        EXPECT_EQ(packages.calls.front()->interaction, PackageUpdates::Interaction::never) << "the quit asks nothing";
        EXPECT_EQ(cancelled, c.hangs) << "the package manager is asked to stop at the limit, not later";
        EXPECT_EQ(relaunches, 0);

        // Still pending and offered: the card stays, and it installs on request or at the next quit.
        EXPECT_EQ(model->presentation(), State::ready("0.2.0"));
        EXPECT_TRUE(model->hasPendingUpdate());
        EXPECT_TRUE(model->hasInstallHandler());
        EXPECT_TRUE(model->canCheck()) << "nothing is left running";
        EXPECT_TRUE(packages.waiting().empty());
        model->installAndRelaunch();
        ASSERT_EQ(packages.count("install"), 2) << "Install and Reopen still works";
        EXPECT_EQ(packages.calls.back()->interaction, PackageUpdates::Interaction::mayAsk);
        ASSERT_TRUE(packages.answer("install", testing::failed("The update was cancelled.", 17)));
        std::optional<Outcome> again;
        model->installOnQuit([&](Outcome o) { again = o; });
        EXPECT_EQ(packages.count("install"), 3) << "the next quit tries again";
        ASSERT_TRUE(packages.answer("install"));
        EXPECT_EQ(again, Outcome::installed);
    }
}

} // namespace
} // namespace sayloft
