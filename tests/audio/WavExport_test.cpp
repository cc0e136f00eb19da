/*
 * Checks that recorded buffers become a 16 kHz mono 16-bit WAV file in the temporary folder, and
 * that short, empty or failed recordings leave none. The tests cut synthetic tones into buffers,
 * export them, then read the file back or list the folder. Tests delete the files they asked for,
 * so anything else found there was left by the export. The log sink, TMPDIR, the file-size limit
 * and the signal handler belong to the whole process, so what a test changes has to be put back.
 */
#include "audio/AudioRecorder.h"
#include "audio/WavExport.h"
#include "platform/base/Log.h"
#include "support/TempHome.h"
#include "support/TestWav.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cmath>
#include <sys/resource.h>
#include <sys/stat.h>

using namespace sayloft;
using namespace sayloft::testing;

namespace {

// The sink is a plain function without state, so it reaches the running test's lines through this
// pointer, which is null outside a fixture.
std::vector<std::string>* gWavExportLines = nullptr;
void captureWavExportLine(applog::Level, std::string_view line)
{
    if (gWavExportLines)
        gWavExportLines->emplace_back(line);
}

std::vector<float> sine(double frequency, double rate, std::size_t frames, float amplitude = 0.5f)
{
    std::vector<float> samples(frames);
    for (std::size_t i = 0; i < frames; ++i)
        samples[i] = amplitude * static_cast<float>(std::sin(2 * M_PI * frequency * static_cast<double>(i) / rate));
    return samples;
}

// The recording as the recorder keeps it: consecutive 10 ms buffers.
std::vector<AudioBufferPtr> buffersOf(const std::vector<float>& samples, double rate)
{
    std::vector<AudioBufferPtr> buffers;
    // 480 frames at 48000 and 441 at 44100; the last buffer may be shorter. The rate must be at
    // least 100, or the step is 0 and the loop never advances.
    const std::size_t step = static_cast<std::size_t>(rate / 100);
    for (std::size_t at = 0; at < samples.size(); at += step) {
        const std::size_t end = std::min(samples.size(), at + step);
        buffers.push_back(std::make_shared<AudioPCMBuffer>(
            AudioPCMBuffer{{rate}, std::vector<float>(samples.begin() + static_cast<long>(at), samples.begin() + static_cast<long>(end))}));
    }
    return buffers;
}

std::vector<std::filesystem::path> filesIn(const QString& folder)
{
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder.toStdString()))
        files.push_back(entry.path());
    return files;
}

class WavExportTest : public ::testing::Test {
protected:
    WavExportTest()
    {
        // Listing a folder that does not exist throws, so it must be there even when a test writes
        // no file.
        std::filesystem::create_directories(home.tempDir().toStdString());
        gWavExportLines = &lines;
        applog::setSinkForTesting(&captureWavExportLine);
    }
    ~WavExportTest() override
    {
        // The sink goes before the pointer is cleared and before the lines it fills are destroyed.
        applog::setSinkForTesting(nullptr);
        gWavExportLines = nullptr;
    }

    TempHome home;
    std::vector<std::string> lines;
};

TEST_F(WavExportTest, AQuarterSecondOrLessGivesNoFile)
{
    struct Case {
        std::size_t frames;
        double rate;
        bool file;
    };
    // A quarter second is 48000 / 4 = 12000 frames, or 16000 / 4 = 4000. Exactly that many gives
    // no file; one more does.
    const Case cases[] = {{12000, 48000, false}, {12001, 48000, true}, {4000, 16000, false}, {4001, 16000, true}};
    for (const auto& c : cases) {
        const auto result = AudioRecorder::writeWAV(buffersOf(sine(440, c.rate, c.frames), c.rate), AudioFormat{c.rate});
        EXPECT_FALSE(result.error);
        EXPECT_EQ(result.file.has_value(), c.file) << c.frames << " frames at " << c.rate;
        if (result.file) {
            const auto wav = readTestWav(*result.file);
            ASSERT_TRUE(wav);
            // 12001 frames at 48000 shrink to about 12001 / 3 = 4000 samples, the same as 4001
            // frames already at 16000; the margin of 2 allows for resampler rounding.
            EXPECT_NEAR(static_cast<double>(wav->samples.size()), 4000, 2);
            std::filesystem::remove(*result.file);
        }
    }
    EXPECT_TRUE(filesIn(home.tempDir()).empty());
}

TEST_F(WavExportTest, NothingRecordedGivesNoFileButStillLogs)
{
    // A full second of sound, so the missing format alone is the reason for no file. Its 48000
    // frames in buffers of 480 give the 100 buffers logged.
    const auto noFormat = AudioRecorder::writeWAV(buffersOf(sine(440, 48000, 48000), 48000), std::nullopt);
    EXPECT_FALSE(noFormat.file);
    EXPECT_FALSE(noFormat.error);
    const auto noBuffers = AudioRecorder::writeWAV({}, AudioFormat{48000});
    EXPECT_FALSE(noBuffers.file);
    EXPECT_FALSE(noBuffers.error);
    EXPECT_EQ(lines, (std::vector<std::string>{"stop: buffers=100 totalFrames=48000", "stop: buffers=0 totalFrames=0"}));
}

TEST_F(WavExportTest, WritesA16kHzMono16BitFilePrivateToTheUser)
{
    const auto samples = sine(440, 44100, 44100);
    const auto result = AudioRecorder::writeWAV(buffersOf(samples, 44100), AudioFormat{44100});
    ASSERT_TRUE(result.file);
    const auto name = result.file->filename().string();
    EXPECT_EQ(result.file->parent_path(), std::filesystem::path(home.tempDir().toStdString()));
    EXPECT_EQ(name.substr(0, 4), "znq-");
    // The prefix, a 36-character UUID with its hyphens, and the extension.
    EXPECT_EQ(name.size(), 4 + 36 + 4u);
    EXPECT_EQ(name.substr(name.size() - 4), ".wav");
    // Upper-casing the whole name may change only the prefix and extension; a lower-case letter in
    // the UUID would make the two sides differ.
    EXPECT_EQ(QString::fromStdString(name).toUpper().toStdString(), "ZNQ-" + name.substr(4, 36) + ".WAV")
        << "the UUID is upper case";

    struct stat info {};
    ASSERT_EQ(::stat(result.file->c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    const auto wav = readTestWav(*result.file);
    ASSERT_TRUE(wav);
    EXPECT_EQ(wav->audioFormat, 1);
    EXPECT_EQ(wav->channels, 1);
    EXPECT_EQ(wav->sampleRate, 16000u);
    EXPECT_EQ(wav->bitsPerSample, 16);
    EXPECT_NEAR(static_cast<double>(wav->samples.size()), 16000, 2);
    // The same tone at the new rate: a real resampler, not a copy or a decimation.
    const double r = bestCorrelation(sine(440, 16000, 16000), toFloat(wav->samples), 8);
    // Samples merely copied under the new rate would sound at 440 * 16000 / 44100, about 160 Hz,
    // and would not match the 440 Hz reference.
    EXPECT_GT(r, 0.99);
    std::filesystem::remove(*result.file);
}

TEST_F(WavExportTest, TwoExportsOfTheSameBuffersGiveTwoFiles)
{
    // Half a second, above the quarter-second minimum.
    const auto buffers = buffersOf(sine(300, 48000, 24000), 48000);
    const auto first = AudioRecorder::writeWAV(buffers, AudioFormat{48000});
    const auto second = AudioRecorder::writeWAV(buffers, AudioFormat{48000});
    ASSERT_TRUE(first.file && second.file);
    EXPECT_NE(*first.file, *second.file);
    EXPECT_EQ(filesIn(home.tempDir()).size(), 2u);
    std::filesystem::remove(*first.file);
    std::filesystem::remove(*second.file);
}

TEST_F(WavExportTest, AFailedWriteLeavesNoFileAndReportsTheError)
{
    const auto buffers = buffersOf(sine(300, 48000, 48000), 48000);

    // The file cannot be created.
    ::setenv("TMPDIR", (home.tempDir() + "/missing").toUtf8().constData(), 1);
    const auto unopenable = AudioRecorder::writeWAV(buffers, AudioFormat{48000});
    EXPECT_FALSE(unopenable.file);
    ASSERT_TRUE(unopenable.error);
    // The failure came from the system, not from the recorder's own set of errors, so only the
    // errno value is filled in.
    EXPECT_EQ(unopenable.error->recorderError, std::nullopt);
    EXPECT_EQ(unopenable.error->code, ENOENT);
    ::setenv("TMPDIR", home.tempDir().toUtf8().constData(), 1);

    // The write stops part-way (the file-size limit stands in for a full disk).
    struct rlimit saved {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Writing past the limit raises SIGXFSZ, which ends the process by default. With the signal
    // ignored, the write fails with EFBIG instead.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved;
    // Only the soft limit is lowered, so it can be raised again without privileges. One second of
    // output needs 16000 * 2 = 32000 bytes, far more than 1000.
    small.rlim_cur = 1000;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    const auto partial = AudioRecorder::writeWAV(buffers, AudioFormat{48000});
    ::setrlimit(RLIMIT_FSIZE, &saved);
    // Limit and handler are restored before the checks, since a failing ASSERT leaves the test at
    // once.
    std::signal(SIGXFSZ, previousHandler);

    EXPECT_FALSE(partial.file);
    ASSERT_TRUE(partial.error);
    EXPECT_EQ(partial.error->code, EFBIG);
    EXPECT_TRUE(filesIn(home.tempDir()).empty()) << "the partial file was removed";
}

TEST(WavExportConvert, KeepsTheLengthAndFlushesTheTail)
{
    const struct {
        double rate;
        std::size_t frames;
    } cases[] = {{48000, 48000}, {44100, 44100}, {16000, 16000}, {8000, 8000}, {96000, 9600}};
    for (const auto& c : cases) {
        const auto out = WavExport::convertTo16k(std::vector<float>(c.frames, 0.1f), c.rate);
        ASSERT_TRUE(out) << c.rate;
        // For example, 9600 frames at 96000 give 1600 samples. A resampler whose delayed last
        // samples were not flushed would come out short.
        EXPECT_NEAR(static_cast<double>(out->size()), 16000.0 * c.frames / c.rate, 2) << c.rate;
    }
    EXPECT_FALSE(WavExport::convertTo16k({0.1f}, 0));
    // NaN needs its own case: every ordered comparison with it is false, so a test such as rate <=
    // 0 does not catch it.
    EXPECT_FALSE(WavExport::convertTo16k({0.1f}, std::nan("")));

    // At 16 kHz the file holds the very samples the live decode heard.
    std::vector<float> speechLike(1600);
    for (std::size_t i = 0; i < speechLike.size(); ++i)
        speechLike[i] = 0.3f * static_cast<float>(std::sin(static_cast<double>(i) * 0.9)) * static_cast<float>(i % 7) / 7.0f;
    // Exact equality, not a tolerance: at 16000 the samples must pass through unfiltered.
    EXPECT_EQ(WavExport::convertTo16k(speechLike, 16000), speechLike);
}

} // namespace
