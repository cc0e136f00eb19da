/*
 * Checks the queue between an audio producer and its consumer: buffers that are yielded come out
 * of next() in the same order, and the end shows only once the queue is drained. Two tests poll
 * with a zero wait on one thread, and the third runs a consumer thread against the producer.
 */
#include "audio/LiveAudioStream.h"

#include <gtest/gtest.h>

#include <thread>

using namespace sayloft;

namespace {

AudioBufferPtr bufferOf(std::size_t frames)
{
    return std::make_shared<AudioPCMBuffer>(AudioPCMBuffer{{16000}, std::vector<float>(frames, 0.25f)});
}

TEST(LiveAudioStream, HandsOverEveryBufferInOrderThenEnds)
{
    LiveAudioStream stream(AudioFormat{44100});
    EXPECT_EQ(stream.format(), AudioFormat{44100});
    int wakes = 0;
    stream.setWakeHandler([&] { ++wakes; });
    stream.yield(bufferOf(1));
    stream.yield(bufferOf(2));
    stream.finish();
    stream.yield(bufferOf(3)); // after the end: ignored
    stream.finish();
    // Two buffers and the first finish() make three wakes; the late yield and the second finish()
    // add none.
    EXPECT_EQ(wakes, 3);

    EXPECT_FALSE(stream.isFinished()) << "buffers are still queued";
    EXPECT_EQ(stream.next(0).buffer->frameLength(), 1u);
    EXPECT_EQ(stream.next(0).buffer->frameLength(), 2u);
    const auto end = stream.next(0);
    EXPECT_EQ(end.buffer, nullptr);
    EXPECT_TRUE(end.finished);
    EXPECT_TRUE(stream.isFinished());
}

TEST(LiveAudioStream, AWaitWithoutBuffersRunsOutWithoutEnding)
{
    LiveAudioStream stream(AudioFormat{});
    const auto next = stream.next(0);
    EXPECT_EQ(next.buffer, nullptr);
    EXPECT_FALSE(next.finished);
}

TEST(LiveAudioStream, AConsumerThreadReceivesBuffersFromTheProducer)
{
    LiveAudioStream stream(AudioFormat{});
    std::size_t frames = 0;
    std::thread consumer([&] {
        for (;;) {
            const auto next = stream.next(5.0);
            // A wait that runs out brings neither a buffer nor the end, so only the finished flag
            // may stop the loop.
            if (next.finished)
                return;
            if (next.buffer)
                frames += next.buffer->frameLength();
        }
    });
    for (int i = 0; i < 100; ++i)
        stream.yield(bufferOf(10));
    stream.finish();
    consumer.join();
    EXPECT_EQ(frames, 1000u);
}

} // namespace
