/*
 * Builds small WAV files byte by byte, spoils one property at a time, and checks that the reader
 * either hands back every sample or refuses with a fitting reason. The fixture writes the bytes
 * into a temporary folder, since the reader opens paths. The last test is separate: it sends float
 * samples through the resampler and checks the count, the level and the clipping of the 16-bit
 * output.
 */
#include "platform/sphinx/PcmWavReader.h"
#include "platform/sphinx/Resampler.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <cmath>
#include <fstream>
#include <functional>
#include <sys/stat.h>

namespace sayloft {
namespace {

// A canonical 16 kHz mono 16-bit file of `frames` samples counting up from 1, as bytes.
std::string canonicalWav(uint32_t frames)
{
    std::string out;
    // WAV fields are little-endian, so the low byte goes first: 16000 is 0x3E80 and is written as
    // 80 3E 00 00.
    auto u32 = [&](uint32_t v) { for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF)); };
    auto u16 = [&](uint16_t v) { for (int i = 0; i < 2; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF)); };
    out += "RIFF";
    // The RIFF size leaves out its own first 8 bytes. With 100 frames the file has 44 + 200 = 244
    // bytes, and the field says 236.
    u32(36 + frames * 2);
    out += "WAVEfmt ";
    u32(16);
    u16(1);
    u16(1);
    u32(16000);
    // Bytes per second: 16000 frames of one channel at 2 bytes each.
    u32(32000);
    u16(2);
    u16(16);
    out += "data";
    u32(frames * 2);
    for (uint32_t i = 1; i <= frames; ++i)
        u16(static_cast<uint16_t>(i));
    return out;
}

// Overwrites four bytes in place, low byte first. The string must already reach to at + 4, as
// nothing is grown here. In the canonical header the RIFF size is at 4, the sample rate at 24 and
// the data size at 40.
void put32(std::string& bytes, std::size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

class PcmWavReaderTest : public ::testing::Test {
protected:
    std::string write(const std::string& bytes)
    {
        // The counter gives each file its own name, so one test can write several without
        // replacing an earlier one.
        const auto path = (dir.path() + "/f" + QString::number(++count) + ".wav").toStdString();
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    QTemporaryDir dir;
    int count = 0;
};

TEST_F(PcmWavReaderTest, ReadsEverySampleInChunks)
{
    PcmWavReader reader;
    ASSERT_TRUE(reader.open(write(canonicalWav(1000)))) << reader.error();
    EXPECT_EQ(reader.sampleCount(), 1000u);
    std::vector<int16_t> chunk;
    std::vector<int16_t> all;
    // With at most 300 samples a call, 1000 samples come as 300, 300, 300 and 100. The total is
    // right only if read replaces the chunk's contents instead of adding to them.
    while (reader.read(chunk, 300))
        all.insert(all.end(), chunk.begin(), chunk.end());
    ASSERT_EQ(all.size(), 1000u);
    EXPECT_EQ(all.front(), 1);
    EXPECT_EQ(all.back(), 1000);
    // read also gives false at the end of the data; the empty error tells that apart from a
    // failure.
    EXPECT_TRUE(reader.error().empty());
}

TEST_F(PcmWavReaderTest, SkipsOtherChunksAndTakesAnEmptyDataChunk)
{
    std::string bytes = canonicalWav(4);
    // A LIST chunk of odd size (padded) between "fmt " and "data".
    const std::string list = std::string("LIST") + std::string("\x03\x00\x00\x00", 4) + "abc" + '\0';
    // The "fmt " chunk ends at 36: 12 bytes of RIFF header and 24 of chunk. The LIST chunk states
    // 3 bytes but takes up 4 with its padding, so a reader that skips just 3 would miss "data".
    bytes.insert(36, list);
    // The file grew from 52 to 64 bytes, so the RIFF size must become 56.
    put32(bytes, 4, static_cast<uint32_t>(bytes.size() - 8));
    PcmWavReader reader;
    ASSERT_TRUE(reader.open(write(bytes))) << reader.error();
    EXPECT_EQ(reader.sampleCount(), 4u);

    PcmWavReader empty;
    ASSERT_TRUE(empty.open(write(canonicalWav(0)))) << empty.error();
    std::vector<int16_t> chunk;
    EXPECT_FALSE(empty.read(chunk, 100));
}

TEST_F(PcmWavReaderTest, RefusesAnythingButWholeSixteenKilohertzMonoPcm)
{
    struct Case {
        const char* name;
        std::function<void(std::string&)> spoil;
        const char* reason;
    };
    // Offsets refer to a file of 100 frames, 244 bytes long with a data size of 200. So 4000 runs
    // past the end, 199 would split a sample, and cutting off 10 bytes leaves the RIFF size at 236
    // with only 226 bytes behind it.
    const Case cases[] = {
        { "empty file", [](std::string& b) { b.clear(); }, "too short" },
        { "text", [](std::string& b) { b = "this is not a sound file at all"; }, "not a RIFF/WAVE" },
        { "RIFF size past the end", [](std::string& b) { b.resize(b.size() - 10); }, "truncated" },
        { "data past the end", [](std::string& b) { put32(b, 40, 4000); }, "truncated" },
        { "odd data size", [](std::string& b) { put32(b, 40, 199); }, "whole number" },
        { "44.1 kHz", [](std::string& b) { put32(b, 24, 44100); }, "16000" },
        { "stereo", [](std::string& b) { b[22] = 2; }, "mono" },
        { "float", [](std::string& b) { b[20] = 3; }, "not PCM" },
        { "8-bit", [](std::string& b) { b[34] = 8; }, "16-bit" },
        { "no data chunk", [](std::string& b) { b.resize(36); put32(b, 4, 28); }, "no data" },
    };
    for (const auto& c : cases) {
        // Fresh bytes for each case, so that one fault is present at a time and the reason can be
        // told from it.
        std::string bytes = canonicalWav(100);
        c.spoil(bytes);
        PcmWavReader reader;
        EXPECT_FALSE(reader.open(write(bytes))) << c.name;
        EXPECT_NE(reader.error().find(c.reason), std::string::npos) << c.name << ": " << reader.error();
    }
    PcmWavReader missing;
    EXPECT_FALSE(missing.open((dir.path() + "/absent.wav").toStdString()));
    EXPECT_NE(missing.error().find("cannot open"), std::string::npos);

    // A fifo nobody writes to is refused at once instead of holding the reader.
    const std::string fifo = (dir.path() + "/fifo.wav").toStdString();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    PcmWavReader pipe;
    EXPECT_FALSE(pipe.open(fifo));
    EXPECT_NE(pipe.error().find("not a regular file"), std::string::npos) << pipe.error();
}

TEST(ResamplerTest, ConvertsCaptureRatesToSixteenKilohertz)
{
    // A buffer at three times the target rate reserves a third of its frames plus 1024.
    EXPECT_EQ(Resampler::outputCapacity(48000, 4800), 1600u + 1024u);
    EXPECT_EQ(Resampler::outputCapacity(16000, 160), 160u + 1024u);
    // Zero, negative, too low, too high and non-finite rates give a null pointer, so a caller has
    // to check before converting.
    for (double rate : { 0.0, -48000.0, 4000.0, double(NAN), double(INFINITY), 1e9 })
        EXPECT_EQ(Resampler::create(rate), nullptr) << rate;

    // One second of a 440 Hz tone at 48 kHz in 10 ms buffers: about 16000 samples out, the
    // converter's state carried across buffers, the tail given up by the flush.
    auto resampler = Resampler::create(48000);
    ASSERT_NE(resampler, nullptr);
    std::vector<int16_t> out;
    std::vector<float> buffer(480);
    for (int b = 0; b < 100; ++b) {
        // The phase counts from the start of the tone, not of the buffer. A buffer holds 4.4
        // periods, so starting again at zero each time would put a jump at every seam.
        for (int i = 0; i < 480; ++i)
            buffer[i] = 0.5f * static_cast<float>(std::sin(2 * M_PI * 440 * (b * 480 + i) / 48000.0));
        // Output is added to what out already holds; the total below relies on that.
        ASSERT_TRUE(resampler->convert(buffer, out));
    }
    resampler->flush(out);
    // 48000 frames at a third of the rate are 16000 samples; 40 either way leaves room for the
    // converter's edges.
    EXPECT_NEAR(static_cast<double>(out.size()), 16000.0, 40.0);
    int16_t peak = 0;
    for (auto s : out)
        peak = std::max<int16_t>(peak, static_cast<int16_t>(std::abs(s)));
    EXPECT_NEAR(peak, 16384, 400) << "the level survives the conversion";

    // At 16 kHz samples pass straight through, clipped to the 16-bit range.
    auto direct = Resampler::create(16000);
    std::vector<int16_t> same;
    const float loud[] = { 0.0f, 0.5f, -1.5f, 2.0f };
    ASSERT_TRUE(direct->convert(loud, same));
    // Full scale is 32768, so 0.5 becomes 16384, while -1.5 and 2.0 stop at the ends of the range.
    EXPECT_EQ(same, (std::vector<int16_t> { 0, 16384, -32768, 32767 }));
}

} // namespace
} // namespace sayloft
