// The composition root writes what it learns into the settings file it was built with, never into
// the user's own (the standard one of the current home): a talk key seen live is confirmed there.
#include "app/AppEnvironment.h"
#include "audio/MicrophonePresence.h"
#include "pipeline/HotkeyListener.h"
#include "platform/SettingsFile.h"
#include "platform/atspi/AtspiReader.h"
#include "services/settings/LaunchKeys.h"

#include "support/FakeAudioSystem.h"
#include "support/FakeClock.h"
#include "support/FakeKeySource.h"
#include "support/TempHome.h"

#include <QCoroTask>
#include <gtest/gtest.h>

#include <atomic>

namespace sayloft {
namespace {

TEST(AppEnvironmentSettings, TheTalkKeySeenLiveIsConfirmedInTheGivenSettingsFileAndNowhereElse)
{
    testing::TempHome home;
    SettingsFile& users = SettingsFile::standard();
    // Kept, as the application keeps its own: work they queued may still run after the test.
    static SettingsFile* const given = new SettingsFile(home.root() + "/elsewhere/defaults.json");
    given->setBool("onboardingComplete", false); // nothing listens (or warms the recogniser) at construction
    testing::FakeClock clock;
    auto keys = std::make_shared<testing::FakeKeySource::State>();
    static testing::FakeAudioSystem* const audio = new testing::FakeAudioSystem();
    // The accessibility bus it is given, found nowhere: the machine's own is never asked.
    static std::atomic<int> busLookups { 0 };
    static AtspiReader* const accessibility = new AtspiReader(
        [](int) -> std::optional<std::string> {
            ++busLookups;
            return std::nullopt;
        },
        nullptr);
    static AppEnvironment* const environment = new AppEnvironment(*given,
        { std::make_unique<HotkeyListener>(std::make_unique<testing::FakeKeySource>(keys),
              [](SupportDiagnostics::Event, std::optional<int>, std::optional<int64_t>) {}),
            *audio, *accessibility });

    bool live = false;
    auto check = [&]() -> QCoro::Task<void> { live = co_await environment->verifyTalkKeyListenerLive(); };
    check();
    clock.advance(1.0);
    testing::processEvents();
    ASSERT_TRUE(live);
    EXPECT_EQ(given->boolValue(LaunchKeys::talkKeyListeningConfirmed), true);
    EXPECT_FALSE(users.contains(LaunchKeys::talkKeyListeningConfirmed)) << users.filePath().toStdString();
    // The microphone check it started at construction ends before the test does.
    EXPECT_TRUE(testing::processEventsUntil([] { return environment->microphones().known(); }, 10));
    // It connected the reader it was given, at construction.
    EXPECT_TRUE(testing::processEventsUntil([] { return busLookups.load() > 0; }, 10));
}

} // namespace
} // namespace sayloft
