/*
 * Parses a WAV file held whole in memory, walking its chunks until the sample data, and offers the
 * float conversion and lag search that tests use to compare recordings.
 */
#include "support/TestWav.h"

#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>

namespace sayloft::testing {

namespace {
// The top byte is widened to unsigned first, since shifting 0x80 or more by 24 would not fit an
// int.
uint32_t le32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24); }
uint16_t le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
} // namespace

std::optional<TestWav> readTestWav(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The length is tested first, so the comparisons stay inside the bytes read.
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 || std::memcmp(bytes.data() + 8, "WAVE", 4) != 0)
        return std::nullopt;
    TestWav wav;
    bool haveFormat = false;
    std::size_t at = 12;
    while (at + 8 <= bytes.size()) {
        const uint32_t size = le32(bytes.data() + at + 4);
        const uint8_t* body = bytes.data() + at + 8;
        // A chunk that claims more bytes than the file has left makes the whole read fail.
        if (at + 8 + size > bytes.size())
            return std::nullopt;
        if (std::memcmp(bytes.data() + at, "fmt ", 4) == 0 && size >= 16) {
            wav.audioFormat = le16(body);
            wav.channels = le16(body + 2);
            wav.sampleRate = le32(body + 4);
            wav.bitsPerSample = le16(body + 14);
            haveFormat = true;
        } else if (std::memcmp(bytes.data() + at, "data", 4) == 0) {
            // The format must come before the samples; the first data chunk ends the walk.
            if (!haveFormat)
                return std::nullopt;
            wav.samples.resize(size / 2);
            for (std::size_t i = 0; i < wav.samples.size(); ++i)
                wav.samples[i] = static_cast<int16_t>(le16(body + 2 * i));
            return wav;
        }
        // Chunks are padded to an even length: a size of 5 moves on by 8 + 5 + 1 = 14 bytes.
        at += 8 + size + (size & 1);
    }
    return std::nullopt;
}

double bestCorrelation(const std::vector<float>& a, const std::vector<float>& b, int maxLag, int* bestLag)
{
    double best = -1;
    for (int lag = -maxLag; lag <= maxLag; ++lag) {
        double ab = 0, aa = 0, bb = 0;
        for (std::size_t i = 0; i < a.size(); ++i) {
            // A positive lag pairs a[i] with a later sample of `b`: at lag 3, a[0] meets b[3].
            const long j = static_cast<long>(i) + lag;
            if (j < 0 || j >= static_cast<long>(b.size()))
                continue;
            ab += static_cast<double>(a[i]) * b[j];
            aa += static_cast<double>(a[i]) * a[i];
            bb += static_cast<double>(b[j]) * b[j];
        }
        // No overlap, or silence on either side, would divide by zero, so that lag is passed over.
        if (aa <= 0 || bb <= 0)
            continue;
        const double r = ab / std::sqrt(aa * bb);
        // Strictly greater, so on a tie the lowest lag stays.
        if (r > best) {
            best = r;
            if (bestLag)
                *bestLag = lag;
        }
    }
    // Still -1, with bestLag unwritten, when no lag could be compared.
    return best;
}

std::vector<float> toFloat(const std::vector<int16_t>& samples)
{
    std::vector<float> out(samples.size());
    for (std::size_t i = 0; i < samples.size(); ++i)
        out[i] = static_cast<float>(samples[i]) / 32768.0f;
    return out;
}

} // namespace sayloft::testing
