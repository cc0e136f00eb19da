// An utterance cut at the speaker's pauses, on the real decoder and Debian's recorded
// utterance: the stretches' words together must be what one utterance gives, timed alike.
#include "audio/WavExport.h"
#include "speech/ProperNounList.h"
#include "platform/sphinx/SegmentedUtterance.h"
#include "platform/sphinx/SphinxRecognizer.h"
#include "speech/WrittenFormComposer.h"
#include "platform/sphinx/SphinxWordTimes.h"
#include "speech/WrittenForm.h"
#include "support/SpeechRecording.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace sayloft {
namespace {

using namespace sayloft::testing;

constexpr const char* twiceWritten = "Go forward 10 meters. Go forward 10 meters.";

std::vector<int16_t> silence(double seconds)
{
    return std::vector<int16_t>(static_cast<std::size_t>(seconds * 16000), 0);
}

std::vector<int16_t> joined(std::initializer_list<std::vector<int16_t>> parts)
{
    std::vector<int16_t> out;
    for (const auto& part : parts)
        out.insert(out.end(), part.begin(), part.end());
    return out;
}

std::string unwritten(const std::vector<WordSegment>& words)
{
    std::string out;
    for (const auto& word : words)
        out += (out.empty() ? "" : " ") + word.word;
    return out;
}

// Frames between each word and the next.
std::vector<int> gaps(const std::vector<WordSegment>& words)
{
    std::vector<int> out;
    for (std::size_t i = 1; i < words.size(); ++i)
        out.push_back(words[i].startFrame - words[i - 1].endFrame);
    return out;
}

// A decoder configured as the recogniser's own.
class SegmentedUtteranceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        speech = loadGoForward();
        if (speech.empty())
            GTEST_SKIP() << "pocketsphinx-testdata is not installed";
        const auto model = SphinxModel::installed();
        if (model.missingPart())
            GTEST_SKIP() << *model.missingPart();
        config = cmd_ln_init(nullptr, ps_args(), TRUE, "-hmm", model.acousticModel.c_str(), "-lm",
            model.languageModel.c_str(), "-dict", model.dictionary.c_str(), "-logfn", "/dev/null", "-fwdflat", "no",
            static_cast<const char*>(nullptr));
        ASSERT_NE(config, nullptr);
        ps = ps_init(config);
        ASSERT_NE(ps, nullptr);
    }

    void TearDown() override
    {
        if (ps)
            ps_free(ps);
        if (config)
            cmd_ln_free_r(config);
    }

    // The samples as one utterance, without cutting.
    std::vector<WordSegment> whole(const std::vector<int16_t>& samples)
    {
        EXPECT_GE(ps_start_utt(ps), 0);
        EXPECT_GE(ps_process_raw(ps, samples.data(), samples.size(), FALSE, FALSE), 0);
        EXPECT_GE(ps_end_utt(ps), 0);
        int32 score = 0;
        const char* hypothesis = ps_get_hyp(ps, &score);
        return hypothesis ? timedWords(ps, hypothesis) : std::vector<WordSegment> {};
    }

    // The samples cut at the pauses, fed in buffers of `step` samples.
    std::vector<WordSegment> cut(const std::vector<int16_t>& samples, std::size_t step, std::size_t* stretches = nullptr,
        std::size_t minimumStretchSamples = 0)
    {
        SegmentedUtterance utterance(ps, nullptr, minimumStretchSamples);
        EXPECT_TRUE(utterance.start());
        for (std::size_t at = 0; at < samples.size(); at += step)
            EXPECT_TRUE(utterance.process(std::span(samples).subspan(at, std::min(step, samples.size() - at))));
        auto words = utterance.finish();
        if (stretches)
            *stretches = utterance.stretches();
        return words;
    }

    std::vector<int16_t> speech;
    cmd_ln_t* config = nullptr;
    ps_decoder_t* ps = nullptr;
};

TEST_F(SegmentedUtteranceTest, StretchesAtPausesComposeAsOneUtterance)
{
    struct Case {
        double pauseSeconds;
        std::size_t step;
        const char* why;
    };
    for (const Case& c : {
             Case { 0.8, 480, "a pause the detector ends speech at, 30 ms buffers" },
             Case { 2.0, 4410, "a long pause, odd-sized buffers" },
             Case { 0.8, 1, "one sample at a time" },
         }) {
        SCOPED_TRACE(c.why);
        const auto samples = joined({ speech, silence(c.pauseSeconds), speech });
        const auto one = whole(samples);
        std::size_t stretches = 0;
        const auto parts = cut(samples, c.step, &stretches);
        EXPECT_GE(stretches, 2u) << "the pause ends a stretch";
        EXPECT_EQ(unwritten(parts), "go forward ten meters go forward ten meters") << "every word of every stretch, in order";
        ASSERT_EQ(unwritten(parts), unwritten(one));
        for (const auto& word : parts)
            EXPECT_GE(word.startFrame, 0) << word.word << " keeps its timing";
        // The pause between stretches is as long as inside one utterance, give or take the few
        // frames the voice detector keeps at a new utterance's start.
        const auto cutGaps = gaps(parts);
        const auto wholeGaps = gaps(one);
        ASSERT_EQ(cutGaps.size(), wholeGaps.size());
        for (std::size_t i = 0; i < cutGaps.size(); ++i)
            EXPECT_NEAR(cutGaps[i], wholeGaps[i], 5) << "after word " << i;
        EXPECT_EQ(WrittenForm::compose(parts, ProperNounList::installed()), twiceWritten);
        EXPECT_EQ(WrittenForm::compose(parts, ProperNounList::installed()), WrittenForm::compose(one, ProperNounList::installed()));
    }
}

TEST_F(SegmentedUtteranceTest, EndsCleanlyWhateverHappened)
{
    {
        SCOPED_TRACE("silence only");
        EXPECT_TRUE(cut(silence(2.0), 480).empty());
    }
    {
        SCOPED_TRACE("no samples at all");
        SegmentedUtterance utterance(ps);
        ASSERT_TRUE(utterance.start());
        EXPECT_TRUE(utterance.finish().empty());
        EXPECT_FALSE(utterance.process(speech)) << "samples after the end are refused";
        EXPECT_TRUE(utterance.finish().empty()) << "a second finish gives nothing again";
    }
    {
        SCOPED_TRACE("dropped in the middle of a stretch");
        SegmentedUtterance utterance(ps);
        ASSERT_TRUE(utterance.start());
        EXPECT_TRUE(utterance.process(std::span(speech).first(speech.size() / 2)));
    }
    // Whatever came before, the decoder is left ready for the next utterance.
    EXPECT_EQ(unwritten(cut(speech, 480)), "go forward ten meters");
}

// A pause before the stretch holds its minimum is not a cut: the words stay one utterance.
TEST_F(SegmentedUtteranceTest, APauseBeforeTheMinimumLengthKeepsOneStretch)
{
    const auto samples = joined({ speech, silence(0.8), speech });
    std::size_t stretches = 0;
    const auto words = cut(samples, 480, &stretches, samples.size());
    EXPECT_EQ(stretches, 1u);
    EXPECT_EQ(unwritten(words), unwritten(whole(samples)));
    cut(samples, 480, &stretches, speech.size() / 2);
    EXPECT_GE(stretches, 2u) << "past the minimum, pauses cut";
}

// Exact digital silence (an idle source; the recorder passes 0.2 s of it at the end) ends a
// stretch past its minimum at once, long before the voice detector would: the end of a long
// dictation is then found while the key is still down. Noise, however faint, is not silence.
TEST_F(SegmentedUtteranceTest, DigitalSilenceAfterTheMinimumEndsTheStretchBeforeTheFinish)
{
    std::vector<int16_t> faintNoise(3200);
    for (std::size_t i = 0; i < faintNoise.size(); ++i)
        faintNoise[i] = i % 2 ? 1 : -1;
    struct Case {
        const char* name;
        std::vector<int16_t> after;
        std::size_t minimum;
        std::size_t endedBeforeFinish;
    };
    const Case cases[] = {
        { "0.2 s of zeros", silence(0.2), 16000, 1 },
        { "0.1 s of zeros", silence(0.1), 16000, 0 },
        { "before the minimum", silence(0.2), speech.size(), 0 },
        { "faint noise", faintNoise, 16000, 0 },
    };
    // The words without the quiet after them, in which the voice detector would end the stretch.
    const auto lastLoud = std::find_if(speech.rbegin(), speech.rend(), [](int16_t s) { return s > 2000 || s < -2000; });
    const std::vector<int16_t> words(speech.begin(), lastLoud.base() + 800);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto samples = joined({ words, c.after });
        SegmentedUtterance utterance(ps, nullptr, c.minimum);
        ASSERT_TRUE(utterance.start());
        for (std::size_t at = 0; at < samples.size(); at += 480)
            EXPECT_TRUE(utterance.process(std::span(samples).subspan(at, std::min<std::size_t>(480, samples.size() - at))));
        EXPECT_EQ(utterance.stretches(), c.endedBeforeFinish);
        EXPECT_EQ(unwritten(utterance.finish()), "go forward ten meters");
    }
}

// The recogniser's two ways in give one text for a dictation with pauses.
TEST(SphinxRecognizerStretchesTest, LiveAndFileGiveTheSameWrittenText)
{
    const auto speech = toUnitFloats(loadGoForward());
    const auto model = SphinxModel::installed();
    if (speech.empty() || model.missingPart())
        GTEST_SKIP() << "pocketsphinx-testdata or the model is not installed";
    std::vector<float> samples = speech;
    samples.insert(samples.end(), 16000, 0.0f);
    samples.insert(samples.end(), speech.begin(), speech.end());

    SphinxRecognizer recognizer(model, std::make_shared<WrittenFormComposer>());
    std::string error;
    auto live = recognizer.beginLive(48000, error);
    ASSERT_NE(live, nullptr) << error;
    for (const auto& buffer : asBuffers(resampledFrom16k(samples, 48000), 48000, 480))
        EXPECT_TRUE(live->feed(buffer->samples));
    EXPECT_EQ(live->finish(), twiceWritten);
    live.reset();

    TempHome home;
    const std::string path = (home.tempDir() + "/znq-twice.wav").toStdString();
    ASSERT_FALSE(WavExport::writePcm16(path, samples).has_value());
    const auto file = recognizer.decodeFile(path, CancelToken {});
    EXPECT_EQ(file.status, FileDecodeStatus::decoded);
    EXPECT_EQ(file.text, twiceWritten);
}

} // namespace
} // namespace sayloft
