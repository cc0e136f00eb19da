/*
 * Checks a filter that passes sound on but holds back zeros beyond an allowed tail until sound
 * follows them. reset() starts a recording with its tail length, pass() returns the buffers ready
 * to go on, and end() drops what is still held and returns its length. Outputs are compared as
 * joined samples, so how they are split into buffers is left open.
 */
#include "audio/TrailingSilence.h"

#include <gtest/gtest.h>

#include <vector>

using namespace sayloft;

namespace {

AudioBufferPtr buffer(std::vector<float> samples)
{
    auto b = std::make_shared<AudioPCMBuffer>();
    b->format = AudioFormat{16000};
    b->samples = std::move(samples);
    return b;
}

std::vector<float> joined(const std::vector<AudioBufferPtr>& buffers)
{
    std::vector<float> all;
    for (const auto& b : buffers)
        all.insert(all.end(), b->samples.begin(), b->samples.end());
    return all;
}

TEST(TrailingSilenceTest, ZerosBeyondTheTailReachTheOutputOnlyWhenSoundFollows)
{
    struct Case {
        const char* name;
        // Zero frames let through in each pause before holding begins.
        std::size_t tail;
        std::vector<std::vector<float>> delivered;
        std::vector<float> passed; // everything kept before the end
        std::size_t held;
    };
    // For "a pause past the tail keeps its place", with a tail of 2, the first zero and one of the
    // next three pass at once. The other two and the last zero are held, then all three are
    // released ahead of 0.3, so the pause keeps its five zeros.
    const Case cases[] = {
        { "sound only", 0, { { 0.1f, -0.2f } }, { 0.1f, -0.2f }, 0 },
        { "sound then zeros in one buffer", 0, { { 0.1f, 0, 0 } }, { 0.1f }, 2 },
        { "zeros across buffers", 0, { { 0.1f, 0 }, { 0, 0 }, { 0 } }, { 0.1f }, 4 },
        { "a pause keeps its place", 0, { { 0.1f, 0 }, { 0, 0 }, { 0, 0.3f } }, { 0.1f, 0, 0, 0, 0, 0.3f }, 0 },
        { "zeros inside a buffer stay", 0, { { 0.1f, 0, 0, 0.2f, 0 } }, { 0.1f, 0, 0, 0.2f }, 1 },
        { "noise near zero is sound", 0, { { 0.1f, 1e-7f, -1e-7f } }, { 0.1f, 1e-7f, -1e-7f }, 0 },
        { "the tail goes on as it comes", 3, { { 0.1f, 0 }, { 0, 0, 0 }, { 0 } }, { 0.1f, 0, 0, 0 }, 2 },
        { "a tail longer than the zeros", 5, { { 0.1f, 0, 0 } }, { 0.1f, 0, 0 }, 0 },
        { "zeros before any sound", 2, { { 0, 0, 0 } }, { 0, 0 }, 1 },
        { "a pause past the tail keeps its place", 2, { { 0.1f, 0 }, { 0, 0, 0 }, { 0, 0.3f } },
            { 0.1f, 0, 0, 0, 0, 0, 0.3f }, 0 },
        { "a second pause has a tail of its own", 1, { { 0.1f, 0, 0, 0.2f, 0, 0 } }, { 0.1f, 0, 0, 0.2f, 0 }, 1 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TrailingSilence hold;
        hold.reset(c.tail);
        std::vector<AudioBufferPtr> passed;
        for (const auto& samples : c.delivered) {
            for (auto& b : hold.pass(buffer(samples)))
                passed.push_back(b);
        }
        EXPECT_EQ(joined(passed), c.passed);
        EXPECT_EQ(hold.heldFrames(), c.held);
        for (const auto& b : passed)
            EXPECT_EQ(b->format, AudioFormat{16000});
        EXPECT_EQ(hold.end(), c.held) << "the end cuts what is held";
        EXPECT_EQ(hold.heldFrames(), 0u);
        EXPECT_EQ(hold.end(), 0u) << "a second end cuts nothing";
    }
}

TEST(TrailingSilenceTest, ANewRecordingStartsWithNothingHeld)
{
    TrailingSilence hold;
    hold.reset(1);
    hold.pass(buffer({ 0.1f, 0, 0, 0 }));
    // The first recording left two of its three zeros held. The reset drops them and starts a
    // fresh tail of 2, so two of the next three zeros pass.
    hold.reset(2);
    EXPECT_EQ(hold.heldFrames(), 0u);
    EXPECT_EQ(joined(hold.pass(buffer({ 0, 0, 0 }))), (std::vector<float> { 0, 0 }));
}

} // namespace
