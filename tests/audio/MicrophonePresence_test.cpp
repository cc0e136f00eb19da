#include "audio/MicrophonePresence.h"

#include "support/FakeAudioSystem.h"
#include "support/FakeClock.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace sayloft {
namespace {

using testing::FakeAudioSystem;
using testing::processEventsUntil;

TEST(MicrophonePresenceTest, FollowsTheSourceEventsAndSaysOnlyWhatWasRead)
{
    FakeAudioSystem audio;
    audio.list.sources = { FakeAudioSystem::usbMic() };
    MicrophonePresence presence(audio);
    QSignalSpy changed(&presence, &MicrophonePresence::changed);
    EXPECT_FALSE(presence.missing()) << "nothing is claimed before the first reading";
    ASSERT_TRUE(processEventsUntil([&] { return presence.known(); }, 5));
    EXPECT_FALSE(presence.missing());
    EXPECT_EQ(changed.count(), 1);

    // Pulled: the server's event makes it read again.
    audio.list.sources.clear();
    emit audio.sourcesChanged();
    ASSERT_TRUE(processEventsUntil([&] { return presence.missing(); }, 5));
    EXPECT_EQ(changed.count(), 2);

    // Events that change nothing (a source suspended, a volume moved) tell nobody.
    emit audio.sourcesChanged();
    emit audio.sourcesChanged();
    processEventsUntil([] { return false; }, 0.2);
    EXPECT_EQ(changed.count(), 2);
    EXPECT_TRUE(presence.missing());

    // Plugged back in, with events in a burst: folded into the readings under way.
    audio.list.sources = { FakeAudioSystem::bluetoothHeadset() };
    emit audio.sourcesChanged();
    emit audio.sourcesChanged();
    emit audio.sourcesChanged();
    ASSERT_TRUE(processEventsUntil([&] { return !presence.missing(); }, 5));
    processEventsUntil([] { return false; }, 0.2);
    EXPECT_FALSE(presence.missing());
    EXPECT_EQ(changed.count(), 3);
}

} // namespace
} // namespace sayloft
