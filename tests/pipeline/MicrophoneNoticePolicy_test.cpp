/*
 * Checks which one-time notice a recording calls for, and that a notice already shown is not
 * offered again. noticeFor() only proposes a notice; claim() stores its identifier in the settings
 * file under shownKey, and later proposals are checked against that list. A temporary home holds
 * the file, so each test starts with nothing shown.
 */
#include "pipeline/MicrophoneNoticePolicy.h"

#include "platform/SettingsFile.h"
#include "support/TempHome.h"

#include <QJsonArray>
#include <gtest/gtest.h>

namespace sayloft {
namespace {

class MicrophoneNoticePolicyTest : public ::testing::Test {
protected:
    testing::TempHome home;
    SettingsFile defaults { home.configHome() + "/defaults.json" };
    MicrophoneNoticePolicy policy { &defaults };
};

TEST_F(MicrophoneNoticePolicyTest, WhichNoticeARecordingCallsFor)
{
    struct Case {
        bool substituted;
        std::optional<QString> bypassed;
        bool bluetooth;
        QString device;
        std::optional<MicrophoneNotice> expected;
    };
    // An identifier joins device and kind. In the first row both flags are set and the
    // substitution wins, naming the bypassed "Buds" rather than the "Built-in" in use. In the
    // third, the device name "unknown" is replaced by "Bluetooth headphones" in identifier and
    // text alike.
    const Case cases[] = {
        { true, QStringLiteral("Buds"), true, QStringLiteral("Built-in"),
            MicrophoneNotice { "Buds|substituted", QStringLiteral("Using this computer's mic \u2014 Buds wakes slowly") } },
        { false, std::nullopt, true, QStringLiteral("Buds"),
            MicrophoneNotice { "Buds|bluetooth", QStringLiteral("Buds needs a second \u2014 hold, then speak") } },
        { false, std::nullopt, true, QStringLiteral("unknown"),
            MicrophoneNotice { "Bluetooth headphones|bluetooth", QStringLiteral("Bluetooth headphones needs a second \u2014 hold, then speak") } },
        { true, std::nullopt, false, QStringLiteral("Built-in"), std::nullopt }, // no name to show
        { false, std::nullopt, false, QStringLiteral("Built-in"), std::nullopt },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.device.toStdString());
        EXPECT_EQ(policy.noticeFor(c.substituted, c.bypassed, c.bluetooth, c.device), c.expected);
    }
}

TEST_F(MicrophoneNoticePolicyTest, ANoticeIsClaimedOnceAndThenNoLongerOffered)
{
    const auto notice = policy.noticeFor(false, std::nullopt, true, QStringLiteral("Buds"));
    ASSERT_TRUE(notice);
    EXPECT_TRUE(policy.claim(*notice));
    EXPECT_FALSE(policy.claim(*notice));
    EXPECT_EQ(policy.noticeFor(false, std::nullopt, true, QStringLiteral("Buds")), std::nullopt);
    // Another kind for the same device is its own notice.
    EXPECT_TRUE(policy.noticeFor(true, QStringLiteral("Buds"), false, QStringLiteral("Built-in")));
    // Only the claimed notice is stored; the substituted one was merely offered.
    EXPECT_EQ(defaults.arrayValue(QString::fromLatin1(MicrophoneNoticePolicy::shownKey)),
        QJsonArray { QStringLiteral("Buds|bluetooth") });
}

TEST_F(MicrophoneNoticePolicyTest, AStoredListThatIsNotAllStringsCountsAsNothingShown)
{
    // The single number spoils the whole list, so the Buds notice is offered again although its
    // identifier is in there.
    defaults.setArray(QString::fromLatin1(MicrophoneNoticePolicy::shownKey), QJsonArray { QStringLiteral("Buds|bluetooth"), 3 });
    EXPECT_TRUE(policy.noticeFor(false, std::nullopt, true, QStringLiteral("Buds")));
}

} // namespace
} // namespace sayloft
