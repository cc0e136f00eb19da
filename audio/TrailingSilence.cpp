/*
 * Splits each buffer at its last non-zero sample and carries the length of the current run of
 * zeros from one call to the next. Held zeros exist only as that count, and are made anew when
 * sound follows.
 */
#include "audio/TrailingSilence.h"

#include <algorithm>
#include <iterator>

namespace sayloft {

namespace {

AudioBufferPtr zeros(AudioFormat format, std::size_t frames)
{
    auto buffer = std::make_shared<AudioPCMBuffer>();
    buffer->format = format;
    buffer->samples.assign(frames, 0.0f);
    return buffer;
}

AudioBufferPtr head(const AudioBufferPtr& buffer, std::size_t frames)
{
    if (frames == buffer->samples.size())
        return buffer;
    auto part = std::make_shared<AudioPCMBuffer>();
    part->format = buffer->format;
    part->samples.assign(buffer->samples.begin(), buffer->samples.begin() + static_cast<std::ptrdiff_t>(frames));
    return part;
}

} // namespace

std::vector<AudioBufferPtr> TrailingSilence::pass(const AudioBufferPtr& buffer)
{
    if (!buffer || buffer->samples.empty())
        return {};
    format_ = buffer->format;
    const auto& samples = buffer->samples;
    // Searching backwards gives the length up to and including the last sound: 2 for {0, 0.5, 0,
    // 0}, 0 when all are zero.
    const auto lastSound = std::find_if(samples.rbegin(), samples.rend(), [](float sample) { return sample != 0.0f; });
    const auto soundFrames = static_cast<std::size_t>(std::distance(lastSound, samples.rend()));

    std::vector<AudioBufferPtr> kept;
    if (soundFrames > 0) {
        // Sound follows the zeros held: they were a pause, passed in place.
        if (const std::size_t held = heldFrames(); held > 0)
            kept.push_back(zeros(format_, held));
        // Reset before the trailing zeros are counted, so they get the whole tail again.
        runFrames_ = 0;
    }
    // Of the zeros after the last sound, those still inside the tail go on now.
    const std::size_t trailing = samples.size() - soundFrames;
    // With a tail of 100 and a run of 80, 50 new zeros pass 20 and leave 30 held.
    const std::size_t passedZeros = std::min(trailing, tailFrames_ > runFrames_ ? tailFrames_ - runFrames_ : 0);
    runFrames_ += trailing;
    if (soundFrames + passedZeros > 0)
        kept.push_back(head(buffer, soundFrames + passedZeros));
    return kept;
}

std::size_t TrailingSilence::end()
{
    const std::size_t cut = heldFrames();
    runFrames_ = 0;
    return cut;
}

} // namespace sayloft
