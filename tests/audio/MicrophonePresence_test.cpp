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
    MicrophonePresence presence(audio, [] { return MicrophoneSelection::systemDefault(); });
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

TEST(MicrophonePresenceTest, FollowsTheMuteOfTheMicrophoneDictationRecordsFrom)
{
    FakeAudioSystem audio;
    audio.list.sources = { FakeAudioSystem::builtInMic(), FakeAudioSystem::usbMic() };
    audio.list.defaultName = FakeAudioSystem::usbMic().name;
    MicrophoneSelection selection = MicrophoneSelection::builtIn();
    MicrophonePresence presence(audio, [&] { return selection; });
    QSignalSpy changed(&presence, &MicrophonePresence::changed);
    ASSERT_TRUE(processEventsUntil([&] { return presence.known(); }, 5));
    EXPECT_EQ(presence.silence(), MicrophoneSilence::none);
    const auto settle = [] { processEventsUntil([] { return false; }, 0.2); };

    // Another microphone muted: not the one dictation uses, so nothing to tell.
    audio.list.sources[1].muted = true;
    emit audio.sourcesChanged();
    settle();
    EXPECT_EQ(presence.silence(), MicrophoneSilence::none);
    EXPECT_EQ(changed.count(), 1);

    // The chosen one muted, from the server's event alone.
    audio.list.sources[0].muted = true;
    emit audio.sourcesChanged();
    ASSERT_TRUE(processEventsUntil([&] { return presence.silence() == MicrophoneSilence::muted; }, 5));
    EXPECT_EQ(changed.count(), 2);

    // The user chooses the other microphone, then the system default: each is read at once.
    audio.list.sources[1].muted = false;
    selection = MicrophoneSelection::device(QString::fromStdString(FakeAudioSystem::usbMic().name));
    presence.refresh();
    ASSERT_TRUE(processEventsUntil([&] { return presence.silence() == MicrophoneSilence::none; }, 5));
    audio.list.defaultName = FakeAudioSystem::builtInMic().name;
    selection = MicrophoneSelection::systemDefault();
    presence.refresh();
    ASSERT_TRUE(processEventsUntil([&] { return presence.silence() == MicrophoneSilence::muted; }, 5));

    // Gone altogether: missing, and no longer called muted.
    audio.list.sources.clear();
    emit audio.sourcesChanged();
    ASSERT_TRUE(processEventsUntil([&] { return presence.missing(); }, 5));
    EXPECT_EQ(presence.silence(), MicrophoneSilence::none);
    EXPECT_EQ(changed.count(), 5);
}

TEST(MicrophonePresenceTest, TellsAMuteFromAVolumeAtZero)
{
    // The user's way out differs, so each change between them is news; a mute is named first, as
    // unmuting comes first.
    struct Step {
        const char* name;
        bool muted;
        bool volumeAtZero;
        MicrophoneSilence silence;
    };
    const Step steps[] = {
        { "volume taken to zero", false, true, MicrophoneSilence::zeroVolume },
        { "muted as well", true, true, MicrophoneSilence::muted },
        { "unmuted, still at zero", false, true, MicrophoneSilence::zeroVolume },
        { "turned up", false, false, MicrophoneSilence::none },
        { "muted at a normal volume", true, false, MicrophoneSilence::muted },
        { "turned down to zero while muted", true, true, MicrophoneSilence::muted },
    };
    FakeAudioSystem audio;
    audio.list.sources = { FakeAudioSystem::builtInMic() };
    MicrophonePresence presence(audio, [] { return MicrophoneSelection::builtIn(); });
    QSignalSpy changed(&presence, &MicrophonePresence::changed);
    ASSERT_TRUE(processEventsUntil([&] { return presence.known(); }, 5));
    MicrophoneSilence before = presence.silence();
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        const int signalled = static_cast<int>(changed.count());
        audio.list.sources[0].muted = step.muted;
        audio.list.sources[0].volumeAtZero = step.volumeAtZero;
        emit audio.sourcesChanged();
        processEventsUntil([&] { return presence.silence() == step.silence; }, 5);
        processEventsUntil([] { return false; }, 0.2);
        EXPECT_EQ(presence.silence(), step.silence);
        EXPECT_EQ(changed.count(), signalled + (step.silence != before ? 1 : 0));
        before = step.silence;
    }
}

} // namespace
} // namespace sayloft
