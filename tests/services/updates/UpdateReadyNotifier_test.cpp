/*
 * Checks when the update-ready notice is posted, remembered, closed and acted on. A notifier is
 * built on a settings file and a fake notification server that both outlive it, so building a
 * second one over the same two plays a relaunch. The version announced and the notification's id
 * travel between launches through the settings. Clicks take effect only once the event loop runs,
 * and the tests also run it before they count posts.
 */
#include "platform/base/Log.h"
#include "platform/SettingsFile.h"
#include "services/updates/UpdateReadyNotifier.h"
#include "support/FakeClock.h"
#include "support/FakeDesktopNotifications.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace sayloft {
namespace {

using testing::FakeDesktopNotifications;

// At namespace scope because the sink is a plain function, which cannot carry a pointer to the
// fixture.
std::vector<std::string> logged;
void keepLine(applog::Level, std::string_view line) { logged.emplace_back(line); }

class UpdateReadyNotifierTest : public ::testing::Test {
protected:
    UpdateReadyNotifierTest() : defaults(dir.filePath("defaults.json"))
    {
        // Lines outlast the test that logged them, so each test starts by dropping them.
        logged.clear();
        applog::setSinkForTesting(&keepLine);
    }
    // Takes the sink out again, so that later tests do not log into this list.
    ~UpdateReadyNotifierTest() override { applog::setSinkForTesting(nullptr); }

    bool loggedLine(const std::string& text) const
    {
        for (const auto& line : logged)
            if (line.find(text) != std::string::npos)
                return true;
        return false;
    }

    // Declared before the settings file, whose path is taken from it in the constructor's
    // initializer.
    QTemporaryDir dir;
    SettingsFile defaults;
    FakeDesktopNotifications center;
};

TEST(UpdateReadyNotifierIdentifier, KeepsLettersDigitsAndDotsOnly)
{
    // In 1.4 (beta) the space and both brackets become one - each, hence 1.4--beta-. Accented
    // letters stay, and the emoji counts once although it takes two UTF-16 units.
    const std::vector<std::pair<QString, QString>> cases {
        { "1.4 (beta)", "sayloft-update-ready-1.4--beta-" },
        { "2.0", "sayloft-update-ready-2.0" },
        { "1.0~rc1+dfsg", "sayloft-update-ready-1.0-rc1-dfsg" },
        { QString::fromUtf8("1.0-\xC3\xA9t\xC3\xA9"), QString::fromUtf8("sayloft-update-ready-1.0-\xC3\xA9t\xC3\xA9") },
        { QString::fromUtf8("1 \xF0\x9F\x8E\x89"), "sayloft-update-ready-1--" }, // one "-" per character, not per unit
    };
    for (const auto& [version, expected] : cases)
        EXPECT_EQ(UpdateReadyNotifier::requestIdentifier(version), expected) << version.toStdString();
}

TEST_F(UpdateReadyNotifierTest, PostsOneNoticePerVersionAcrossLaunches)
{
    {
        UpdateReadyNotifier notifier(defaults, center, "1.0");
        notifier.notify("1.1", UpdateInstallRoute::atQuit);
        notifier.notify("1.1", UpdateInstallRoute::atQuit);
        notifier.notify("", UpdateInstallRoute::atQuit);
        testing::processEvents();
        ASSERT_EQ(center.posted.size(), 1u);
        const DesktopNotification& posted = center.posted[0];
        EXPECT_EQ(posted.title, "Sayloft 1.1 is ready");
        EXPECT_EQ(posted.body, "Click to install and reopen now, or the update will install automatically when you quit.");
        // Actions are a flat list of key and label in turn, so 0 is the key that a click sends
        // back and 1 the button's text.
        EXPECT_EQ(posted.actions.value(0), "SAYLOFT_INSTALL_AND_REOPEN");
        EXPECT_EQ(posted.actions.value(1), "Install and Reopen");
        EXPECT_EQ(defaults.stringValue("Sayloft.lastNotifiedUpdateVersion"), "1.1");
        EXPECT_TRUE(loggedLine("Presented update-ready system notification for version 1.1"));
        notifier.notify("1.1", UpdateInstallRoute::atQuit);
        testing::processEvents();
        EXPECT_EQ(center.posted.size(), 1u);
    }
    // A new notifier has no memory of its own, so only the stored version can hold back the second
    // 1.1.
    UpdateReadyNotifier relaunched(defaults, center, "1.0");
    relaunched.notify("1.1", UpdateInstallRoute::atQuit);
    testing::processEvents();
    EXPECT_EQ(center.posted.size(), 1u) << "announced before the relaunch";
    relaunched.notify("1.2", UpdateInstallRoute::atQuit);
    testing::processEvents();
    EXPECT_EQ(center.posted.size(), 2u);
}

TEST_F(UpdateReadyNotifierTest, WithoutAServerOrItsActionsNothingIsPostedAndTheNextReadyTriesAgain)
{
    struct Case {
        const char* name;
        bool present;
        QStringList capabilities;
        bool postFails;
        const char* line;
    };
    const std::vector<Case> cases {
        { "no server", false, {}, false, "Update-ready system notification unavailable; menu badge remains active" },
        { "no actions", true, { "body" }, false, "Update-ready system notification unavailable; menu badge remains active" },
        { "post refused", true, { "actions" }, true, "Could not present update-ready system notification: server refused" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts as if nothing had been announced; the previous one ended with a
        // successful post that stored 1.1.
        defaults.remove("Sayloft.lastNotifiedUpdateVersion");
        logged.clear();
        center.posted.clear();
        center.serverPresent = c.present;
        center.serverCapabilities = c.capabilities;
        center.postFails = c.postFails;
        UpdateReadyNotifier notifier(defaults, center, "1.0");
        notifier.notify("1.1", UpdateInstallRoute::atQuit);
        testing::processEvents();
        EXPECT_TRUE(center.posted.empty());
        // A version stored after a failed post would silence later tries for it.
        EXPECT_FALSE(defaults.contains("Sayloft.lastNotifiedUpdateVersion"));
        EXPECT_TRUE(loggedLine(c.line));

        center.serverPresent = true;
        center.serverCapabilities = { "actions" };
        center.postFails = false;
        notifier.notify("1.1", UpdateInstallRoute::atQuit);
        testing::processEvents();
        EXPECT_EQ(center.posted.size(), 1u);
    }
}

TEST_F(UpdateReadyNotifierTest, TheNoticeForTheVersionNowRunningIsClosedAtLaunch)
{
    {
        UpdateReadyNotifier notifier(defaults, center, "1.0");
        notifier.notify("1.1", UpdateInstallRoute::atQuit);
        testing::processEvents();
    }
    const uint32_t id = center.postedIds.at(0);
    { UpdateReadyNotifier stillOld(defaults, center, "1.0"); }
    EXPECT_TRUE(center.closed.empty()) << "1.1 is not running yet";

    UpdateReadyNotifier updated(defaults, center, "1.1");
    // Checked without running events, so the closing happens within the constructor. The stored id
    // goes with it, but the announced version stays, so 1.1 is not announced again.
    EXPECT_EQ(center.closed, std::vector<uint32_t> { id });
    EXPECT_FALSE(defaults.contains("Sayloft.updateReadyNotificationID"));
    EXPECT_EQ(defaults.stringValue("Sayloft.lastNotifiedUpdateVersion"), "1.1");
}

TEST_F(UpdateReadyNotifierTest, AClickOnTheNoticeOrItsButtonInstallsOtherActionsDoNot)
{
    UpdateReadyNotifier notifier(defaults, center, "1.0");
    int installs = 0;
    notifier.onInstallAndRelaunch = [&] { ++installs; };
    notifier.notify("1.1", UpdateInstallRoute::atQuit);
    testing::processEvents();
    const uint32_t id = center.postedIds.at(0);

    center.invoke(id, "SAYLOFT_INSTALL_AND_REOPEN");
    EXPECT_EQ(installs, 0) << "runs from the event loop, after the server's call returns";
    testing::processEvents();
    EXPECT_EQ(installs, 1);
    // Desktop servers send the key default for a click on the notice itself rather than on a
    // button.
    center.invoke(id, "default");
    testing::processEvents();
    EXPECT_EQ(installs, 2);
    center.invoke(id, "other");
    center.invoke(id + 100, "SAYLOFT_INSTALL_AND_REOPEN"); // someone else's notification
    testing::processEvents();
    EXPECT_EQ(installs, 2);
}

} // namespace
} // namespace sayloft
