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

} // namespace

std::vector<AudioBufferPtr> TrailingSilence::pass(const AudioBufferPtr& buffer)
{
    if (!buffer || buffer->samples.empty())
        return {};
    format_ = buffer->format;
    const auto& samples = buffer->samples;
    const auto lastSound = std::find_if(samples.rbegin(), samples.rend(), [](float sample) { return sample != 0.0f; });
    const auto soundFrames = static_cast<std::size_t>(std::distance(lastSound, samples.rend()));
    if (soundFrames == 0) {
        heldFrames_ += samples.size();
        return {};
    }

    std::vector<AudioBufferPtr> kept;
    if (heldFrames_ > 0)
        kept.push_back(zeros(format_, heldFrames_));
    if (soundFrames == samples.size()) {
        kept.push_back(buffer);
    } else {
        auto sound = std::make_shared<AudioPCMBuffer>();
        sound->format = buffer->format;
        sound->samples.assign(samples.begin(), samples.begin() + static_cast<std::ptrdiff_t>(soundFrames));
        kept.push_back(std::move(sound));
    }
    heldFrames_ = samples.size() - soundFrames;
    return kept;
}

AudioBufferPtr TrailingSilence::end(std::size_t maxFrames)
{
    const std::size_t frames = std::min(heldFrames_, maxFrames);
    heldFrames_ = 0;
    return frames > 0 ? zeros(format_, frames) : nullptr;
}

} // namespace sayloft
