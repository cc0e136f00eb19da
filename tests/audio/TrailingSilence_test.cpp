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

TEST(TrailingSilenceTest, ZerosReachTheOutputOnlyWhenSoundFollows)
{
    struct Case {
        const char* name;
        std::vector<std::vector<float>> delivered;
        std::vector<float> passed; // everything kept before the end
        std::size_t held;
    };
    const Case cases[] = {
        { "sound only", { { 0.1f, -0.2f } }, { 0.1f, -0.2f }, 0 },
        { "sound then zeros in one buffer", { { 0.1f, 0, 0 } }, { 0.1f }, 2 },
        { "zeros across buffers", { { 0.1f, 0 }, { 0, 0 }, { 0 } }, { 0.1f }, 4 },
        { "a pause keeps its place", { { 0.1f, 0 }, { 0, 0 }, { 0, 0.3f } }, { 0.1f, 0, 0, 0, 0, 0.3f }, 0 },
        { "zeros inside a buffer stay", { { 0.1f, 0, 0, 0.2f, 0 } }, { 0.1f, 0, 0, 0.2f }, 1 },
        { "noise near zero is sound", { { 0.1f, 1e-7f, -1e-7f } }, { 0.1f, 1e-7f, -1e-7f }, 0 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TrailingSilence hold;
        std::vector<AudioBufferPtr> passed;
        for (const auto& samples : c.delivered) {
            for (auto& b : hold.pass(buffer(samples)))
                passed.push_back(b);
        }
        EXPECT_EQ(joined(passed), c.passed);
        EXPECT_EQ(hold.heldFrames(), c.held);
        for (const auto& b : passed)
            EXPECT_EQ(b->format, AudioFormat{16000});
    }
}

TEST(TrailingSilenceTest, TheEndGivesAtMostTheTail)
{
    struct Case {
        std::size_t heldZeros;
        std::size_t tail;
        std::size_t given;
    };
    for (const auto& c : { Case { 10, 4, 4 }, Case { 3, 4, 3 }, Case { 0, 4, 0 } }) {
        SCOPED_TRACE(c.heldZeros);
        TrailingSilence hold;
        std::vector<float> samples { 0.5f };
        samples.resize(1 + c.heldZeros, 0.0f);
        hold.pass(buffer(samples));
        const AudioBufferPtr tail = hold.end(c.tail);
        EXPECT_EQ(tail ? tail->samples : std::vector<float> {}, std::vector<float>(c.given, 0.0f));
        EXPECT_EQ(hold.heldFrames(), 0u);
        EXPECT_EQ(hold.end(c.tail), nullptr) << "a second end gives nothing";
    }
}

} // namespace
