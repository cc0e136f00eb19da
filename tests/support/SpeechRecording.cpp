/*
 * Loads the raw utterance and turns it into what a test feeds the engine: 16-bit samples become
 * floats, then optionally another rate, then buffers. A file that cannot be opened gives no
 * samples.
 */
#include "support/SpeechRecording.h"

#include <samplerate.h>

#include <algorithm>
#include <fstream>
#include <iterator>

namespace sayloft::testing {

std::vector<int16_t> loadGoForward()
{
    std::ifstream in(goForwardPath, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // An odd last byte is dropped: 5 bytes give 2 samples.
    std::vector<int16_t> samples(bytes.size() / 2);
    // Low byte first: 0x34 0x12 gives 0x1234. The unsigned casts stop a byte such as 0xFF from
    // being sign-extended over the other one.
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<int16_t>(static_cast<uint8_t>(bytes[2 * i]) | (static_cast<uint8_t>(bytes[2 * i + 1]) << 8));
    return samples;
}

std::vector<float> toUnitFloats(const std::vector<int16_t>& samples)
{
    std::vector<float> out(samples.size());
    std::transform(samples.begin(), samples.end(), out.begin(), [](int16_t s) { return static_cast<float>(s) / 32768.0f; });
    return out;
}

std::vector<float> resampledFrom16k(const std::vector<float>& samples, double rate)
{
    const double ratio = rate / 16000.0;
    // Leaves 64 frames to spare: 16000 samples going to 48000 Hz get room for 48064. The surplus
    // is cut off once the converter reports how many it made.
    std::vector<float> out(static_cast<std::size_t>(static_cast<double>(samples.size()) * ratio) + 64);
    SRC_DATA data {};
    data.data_in = samples.data();
    data.input_frames = static_cast<long>(samples.size());
    data.data_out = out.data();
    data.output_frames = static_cast<long>(out.size());
    data.src_ratio = ratio;
    if (src_simple(&data, SRC_SINC_BEST_QUALITY, 1) != 0)
        return {};
    out.resize(static_cast<std::size_t>(data.output_frames_gen));
    return out;
}

std::vector<AudioBufferPtr> asBuffers(const std::vector<float>& samples, double rate, std::size_t frames)
{
    std::vector<AudioBufferPtr> buffers;
    // `frames` must be above zero for the loop to advance. The last buffer may be short: 2500
    // samples cut by 1024 give 1024, 1024 and 452.
    for (std::size_t at = 0; at < samples.size(); at += frames) {
        auto buffer = std::make_shared<AudioPCMBuffer>();
        buffer->format.sampleRate = rate;
        const auto end = std::min(samples.size(), at + frames);
        buffer->samples.assign(samples.begin() + static_cast<std::ptrdiff_t>(at), samples.begin() + static_cast<std::ptrdiff_t>(end));
        buffers.push_back(std::move(buffer));
    }
    return buffers;
}

} // namespace sayloft::testing
