// The recogniser's words and their times for a recording depend on its samples alone, on the
// real decoder: fed in buffers of any size (as a sound server hands them over to a reader that
// keeps up, or all at once to one that runs behind), at 16 or 48 kHz, live or from a file.
#include "platform/WrittenFormWriter.h"
#include "platform/sphinx/SphinxRecognizer.h"
#include "support/SpeechRecording.h"
#include "support/TestWav.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace sayloft {
namespace {

using namespace sayloft::testing;

// Each word with its frames ("second@312-350"), so that equal texts are equal words and times.
class TimedWordsWriter final : public WrittenFormWriter {
public:
    void prepare() const override {}
    std::string write(const std::vector<WordSegment>& words) const override
    {
        std::string out;
        for (const auto& word : words)
            out += word.word + "@" + std::to_string(word.startFrame) + "-" + std::to_string(word.endFrame) + " ";
        return out;
    }
};

std::string recordingPath(const std::string& name)
{
    return std::string(SAYLOFT_TEST_DATA_DIR) + "/../desktop/data/" + name;
}

// A recogniser as the application makes it, with nothing heard yet: what a decoder has heard
// before (its running mean of the voice) rightly shapes what it hears next, so every decode
// compared here starts from the same state.
std::unique_ptr<SphinxRecognizer> freshRecognizer()
{
    return std::make_unique<SphinxRecognizer>(SphinxModel::installed(), std::make_shared<TimedWordsWriter>());
}

// Buffer sizes taken in turn until the samples run out.
std::string liveWords(const std::vector<float>& samples, double rate, const std::vector<std::size_t>& sizes)
{
    auto recognizer = freshRecognizer();
    std::string error;
    auto live = recognizer->beginLive(rate, error);
    if (!live)
        return "no live decode: " + error;
    std::size_t turn = 0;
    for (std::size_t at = 0; at < samples.size(); ++turn) {
        const std::size_t n = std::min(sizes[turn % sizes.size()], samples.size() - at);
        live->feed(std::span(samples).subspan(at, n));
        at += n;
    }
    return live->finish();
}

struct Arrival {
    std::vector<std::size_t> sizes;
    const char* how;
};

TEST(SphinxArrivalTest, WordsAndTimesDependOnTheSamplesNotOnHowTheyArrive)
{
    if (SphinxModel::installed().missingPart())
        GTEST_SKIP() << *SphinxModel::installed().missingPart();
    // 16 kHz: what the sound server hands a reader that keeps up (20 ms), odd sizes, single
    // samples, and the uneven bursts a late reader takes.
    const std::vector<Arrival> at16k = {
        { { 320 }, "20 ms buffers" },
        { { 441 }, "odd-sized buffers" },
        { { 1 }, "one sample at a time" },
        { { 37, 3200, 1, 999, 16000, 320 }, "uneven bursts of a reader running behind" },
        { { 1u << 30 }, "everything at once" },
    };
    const std::vector<Arrival> at48k = {
        { { 960 }, "20 ms buffers" },
        { { 1323 }, "odd-sized buffers" },
        { { 7, 9600, 479, 48000, 3 }, "uneven bursts of a reader running behind" },
    };
    // The desktop test's spoken list, whose pause after "second" the layout reads.
    const std::string path = recordingPath("format-sequence-list.wav");
    const auto wav = readTestWav(path);
    ASSERT_TRUE(wav.has_value());
    const auto samples = toUnitFloats(wav->samples);

    const auto file = freshRecognizer()->decodeFile(path, CancelToken {});
    ASSERT_EQ(file.status, FileDecodeStatus::decoded);
    ASSERT_NE(file.text.find("second@"), std::string::npos) << file.text;
    for (const auto& arrival : at16k)
        EXPECT_EQ(liveWords(samples, 16000, arrival.sizes), file.text) << "16 kHz, " << arrival.how;

    const auto captured48k = resampledFrom16k(samples, 48000);
    const std::string first = liveWords(captured48k, 48000, at48k.front().sizes);
    ASSERT_NE(first.find("second@"), std::string::npos) << first;
    for (const auto& arrival : at48k)
        EXPECT_EQ(liveWords(captured48k, 48000, arrival.sizes), first) << "48 kHz, " << arrival.how;
}

} // namespace
} // namespace sayloft
