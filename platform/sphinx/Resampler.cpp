/*
 * Feeds libsamplerate fixed blocks cut from buffers of varying sizes and appends the result as
 * 16-bit samples. convert() queues its input in held_, passes each whole block to run() and keeps
 * the rest, which flush() sends with the end-of-input mark. When the source is already at the
 * target rate there is no converter state, and samples go straight to the output.
 */
#include "platform/sphinx/Resampler.h"

#include <samplerate.h>

#include <algorithm>
#include <cmath>

namespace sayloft {
namespace {

// These limits give ratios from 2 down to 1/24, inside the 1/256 to 256 that libsamplerate
// accepts.
constexpr double minRate = 8000.0;
constexpr double maxRate = 384000.0;
constexpr std::size_t headroom = 1024;

void appendAsInt16(const float* samples, std::size_t count, std::vector<int16_t>& out)
{
    const std::size_t start = out.size();
    out.resize(start + count);
    // Clamps to the 16-bit range, so a loud buffer clips instead of wrapping.
    src_float_to_short_array(samples, out.data() + start, static_cast<int>(count));
}

} // namespace

bool Resampler::supports(double sourceRate)
{
    return std::isfinite(sourceRate) && sourceRate >= minRate && sourceRate <= maxRate;
}

std::size_t Resampler::outputCapacity(double sourceRate, std::size_t inputFrames)
{
    // For 320 frames at 32000 Hz this is 160, so the capacity is 1184.
    const double frames = targetRate / sourceRate * static_cast<double>(inputFrames);
    return static_cast<std::size_t>(frames) + headroom;
}

std::unique_ptr<Resampler> Resampler::create(double sourceRate)
{
    if (!supports(sourceRate))
        return nullptr;
    std::unique_ptr<Resampler> resampler(new Resampler(sourceRate));
    if (sourceRate != targetRate) {
        int error = 0;
        resampler->state_ = src_new(SRC_SINC_FASTEST, 1, &error);
        if (!resampler->state_)
            return nullptr;
    }
    return resampler;
}

// A rate that 100 doesn't divide is rounded down: 11025 Hz gives blocks of 110 frames.
Resampler::Resampler(double sourceRate)
    : sourceRate_(sourceRate), blockFrames_(std::max<std::size_t>(1, static_cast<std::size_t>(sourceRate / 100)))
{
}

Resampler::~Resampler()
{
    if (state_)
        src_delete(static_cast<SRC_STATE*>(state_));
}

bool Resampler::convert(std::span<const float> in, std::vector<int16_t>& out)
{
    if (in.empty())
        return true;
    if (!state_) {
        appendAsInt16(in.data(), in.size(), out);
        return true;
    }
    // At 32000 Hz a block is 320 frames: a buffer of 500 converts one block and holds 180, and a
    // second 500 makes 680, which converts two and holds 40.
    held_.insert(held_.end(), in.begin(), in.end());
    bool converted = true;
    std::size_t at = 0;
    // run() stands left of the && so that later blocks are still converted after one has failed.
    for (; held_.size() - at >= blockFrames_; at += blockFrames_)
        converted = run(std::span(held_).subspan(at, blockFrames_), false, out) && converted;
    held_.erase(held_.begin(), held_.begin() + static_cast<std::ptrdiff_t>(at));
    return converted;
}

void Resampler::flush(std::vector<int16_t>& out)
{
    if (!state_)
        return;
    // Called even when nothing is held, because the filter itself still has output to give.
    run(held_, true, out);
    held_.clear();
}

bool Resampler::run(std::span<const float> in, bool endOfInput, std::vector<int16_t>& out)
{
    auto* state = static_cast<SRC_STATE*>(state_);
    const double ratio = targetRate / sourceRate_;
    scratch_.resize(outputCapacity(sourceRate_, in.size()));
    std::size_t consumed = 0;
    // The converter may stop short of the whole input when the output fills: go round until
    // everything is consumed (the headroom makes one round the usual case).
    for (int round = 0; round < 64; ++round) {
        SRC_DATA data {};
        data.data_in = in.data() + consumed;
        data.input_frames = static_cast<long>(in.size() - consumed);
        data.data_out = scratch_.data();
        data.output_frames = static_cast<long>(scratch_.size());
        data.end_of_input = endOfInput ? 1 : 0;
        data.src_ratio = ratio;
        if (src_process(state, &data) != 0) {
            src_reset(state);
            return false;
        }
        appendAsInt16(scratch_.data(), static_cast<std::size_t>(data.output_frames_gen), out);
        consumed += static_cast<std::size_t>(data.input_frames_used);
        const bool inputDone = consumed >= in.size();
        // At the end of input, consuming everything isn't enough: the rounds go on until one
        // produces nothing, or the filter's tail would be cut off.
        if (inputDone && (!endOfInput || data.output_frames_gen == 0))
            return true;
    }
    return true;
}

} // namespace sayloft
