/*
 * Exercises the in-memory store that keeps a recording until the user flags an item for feedback.
 * Each fixture test takes a generation number from startRecording, passes it to remember with the
 * audio, and then to attach with an item id; audio gives the recording back only for that id. A
 * stale generation must have no effect, and entries run out by the fake clock, so no test waits in
 * real time. The last test stands apart and checks the static limits on what may be kept.
 */
#include "feedback/FeedbackAudioStore.h"
#include "support/FakeClock.h"

#include <gtest/gtest.h>

namespace sayloft {
namespace {

// Makes one buffer for each number in `frames`, so an empty list gives audio without buffers.
CapturedAudio audioOf(std::vector<size_t> frames, double rate = 16000)
{
    CapturedAudio audio;
    audio.inputFormat = AudioFormat { rate };
    for (size_t n : frames) {
        auto buffer = std::make_shared<AudioPCMBuffer>();
        buffer->format = AudioFormat { rate };
        buffer->samples.assign(n, 0.1f);
        // The 32 MiB cases sit exactly on the limit, where spare vector capacity, if counted,
        // would tip them over.
        buffer->samples.shrink_to_fit();
        audio.buffers.push_back(buffer);
    }
    return audio;
}

class FeedbackAudioStoreTest : public ::testing::Test {
protected:
    testing::FakeClock clock;
    FeedbackAudioStore store;
    QUuid item = QUuid::createUuid();

    uint64_t startRecording()
    {
        store.clear();
        // Pre-increment: the caller gets the new generation, and numbers from earlier calls become
        // stale.
        return ++store.generation;
    }
};

TEST_F(FeedbackAudioStoreTest, AudioIsHandedOutOnlyAfterAttachToThatItem)
{
    const uint64_t g = startRecording();
    store.remember(audioOf({ 1600 }), g);
    EXPECT_FALSE(store.audio(item));
    store.attach(item, g);
    EXPECT_TRUE(store.audio(item));
    EXPECT_FALSE(store.audio(QUuid::createUuid()));
}

TEST_F(FeedbackAudioStoreTest, StaleGenerationsChangeNothing)
{
    const uint64_t old = startRecording();
    const uint64_t current = startRecording();
    store.remember(audioOf({ 1600 }), current);
    store.attach(item, current);
    // The stale call brings 3200 frames, so the final check for 1600 shows that it replaced
    // nothing.
    store.remember(audioOf({ 3200 }), old);
    store.forget(current); // attached: stays
    ASSERT_TRUE(store.audio(item));
    EXPECT_EQ(store.audio(item)->buffers.front()->frameLength(), 1600u);
}

TEST_F(FeedbackAudioStoreTest, ForgetDropsOnlyUnattachedRecordings)
{
    const uint64_t g = startRecording();
    store.remember(audioOf({ 1600 }), g);
    store.forget(g);
    EXPECT_FALSE(store.hasEntry());
}

TEST_F(FeedbackAudioStoreTest, ExpiresAfterLifetime)
{
    const uint64_t g = startRecording();
    store.remember(audioOf({ 1600 }), g);
    clock.advance(299);
    // Attaching at 299 s does not restart the lifetime: one second later, 300 s after remember,
    // the entry is gone.
    store.attach(item, g);
    EXPECT_TRUE(store.audio(item));
    clock.advance(1);
    EXPECT_FALSE(store.hasEntry()); // the expiry task ran
}

TEST_F(FeedbackAudioStoreTest, AttachAfterExpiryFindsNothing)
{
    const uint64_t g = startRecording();
    store.remember(audioOf({ 1600 }), g);
    clock.advance(300);
    store.attach(item, g);
    EXPECT_FALSE(store.hasEntry());
    EXPECT_FALSE(store.audio(item));
}

TEST_F(FeedbackAudioStoreTest, ExpiryOfAReplacedEntryDoesNothing)
{
    const uint64_t first = startRecording();
    store.remember(audioOf({ 1600 }), first);
    clock.advance(200);
    const uint64_t second = startRecording();
    store.remember(audioOf({ 1600 }), second);
    store.attach(item, second);
    // At 350 s the first entry would be past its 300 s, but the second is only 150 s old and must
    // survive.
    clock.advance(150); // the first entry's expiry time passes
    EXPECT_TRUE(store.audio(item));
}

TEST(FeedbackAudioAcceptanceTest, Limits)
{
    struct Case {
        const char* name;
        CapturedAudio audio;
        bool accepted;
    };
    CapturedAudio noFormat = audioOf({ 10 });
    noFormat.inputFormat.reset();
    CapturedAudio mixed = audioOf({ 10, 10 });
    // Only this buffer changes to 44100, while inputFormat stays at 16000.
    std::const_pointer_cast<AudioPCMBuffer>(mixed.buffers[1])->format.sampleRate = 44100;
    const size_t maxFloats = FeedbackAudioStore::maxBytes / sizeof(float);
    // At 2000/120 frames a second, 2000 frames last exactly 120 s and 2001 last about 120.06 s.
    // The size cases use a rate of 1e6, so 8,388,608 floats last under 9 s and only the byte limit
    // can decide.
    const std::vector<Case> cases = {
        { "plain", audioOf({ 1600 }), true },
        { "no buffers", audioOf({}), false },
        { "no format", noFormat, false },
        { "zero rate", audioOf({ 10 }, 0), false },
        { "infinite rate", audioOf({ 10 }, std::numeric_limits<double>::infinity()), false },
        { "buffer in another format", mixed, false },
        { "no frames", audioOf({ 0 }), false },
        { "exactly 120 s", audioOf({ 1000, 1000 }, 2000.0 / 120.0), true },
        { "one frame over 120 s", audioOf({ 1000, 1001 }, 2000.0 / 120.0), false },
        { "exactly 32 MiB", audioOf({ maxFloats / 2, maxFloats / 2 }, 1e6), true },
        { "over 32 MiB", audioOf({ maxFloats / 2, maxFloats / 2 + 1 }, 1e6), false },
    };
    for (const auto& c : cases)
        EXPECT_EQ(FeedbackAudioStore::isAcceptable(c.audio), c.accepted) << c.name;
}

} // namespace
} // namespace sayloft
