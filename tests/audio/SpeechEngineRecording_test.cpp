// The engine on the real recogniser and Debian's recorded utterance.
#include "audio/SpeechEngine.h"
#include "audio/WavExport.h"
#include "platform/base/Log.h"
#include "platform/sphinx/SphinxRecognizer.h"
#include "speech/WrittenFormComposer.h"
#include "support/InstalledRecognizer.h"
#include "support/FakeClock.h"
#include "support/SpeechRecording.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

#include <QDir>

#include <functional>

#include <chrono>
#include <fstream>
#include <limits>
#include <thread>

namespace sayloft {
namespace {

using namespace sayloft::testing;

// Runs the event loop on the calling thread until the predicate holds, sleeping 2 ms between
// rounds. The predicate is tested before the deadline, so a condition that already holds succeeds
// at once. A timeout only returns false: a caller that ignores the result has to check the outcome
// itself.
template <typename Pred>
bool pumpUntil(Pred done, int seconds = 60)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        processEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // Work finished may have left queued calls behind (a finalisation cancels its timer
    // through one): run them so nothing is still waiting when the test ends.
    for (int i = 0; i < 3; ++i)
        processEvents();
    return true;
}

// Drives a task to its end from ordinary test code: a small coroutine stores the result in a slot
// while this function pumps events. On a timeout the slot is still empty and nullopt comes back.
// The slot is shared, so a task that completes after that still writes to live memory.
template <typename T>
std::optional<T> await(QCoro::Task<T> task)
{
    auto slot = std::make_shared<std::optional<T>>();
    // Task and slot go in as parameters, not captures. A coroutine keeps its parameters in its own
    // frame, while captures live in the lambda object, which is gone at the end of this statement.
    [](QCoro::Task<T> t, std::shared_ptr<std::optional<T>> out) -> QCoro::Task<void> { *out = co_await std::move(t); }(
        std::move(task), slot);
    pumpUntil([&] { return slot->has_value(); });
    return *slot;
}

// There is no value to hand back here, so a timeout returns just as completion does; callers see
// it only through what they check next.
void await(QCoro::Task<void> task)
{
    auto done = std::make_shared<bool>(false);
    [](QCoro::Task<void> t, std::shared_ptr<bool> out) -> QCoro::Task<void> {
        co_await std::move(t);
        *out = true;
    }(std::move(task), done);
    pumpUntil([&] { return *done; });
}

// A WAV file written byte by byte, so each header field can be made wrong.
struct WavSpec {
    // The defaults describe a well-formed file, 16-bit mono PCM at 16 kHz lasting 0.1 s, so a case
    // names only the fields it makes wrong.
    uint16_t format = 1;
    uint16_t channels = 1;
    uint32_t rate = 16000;
    uint16_t bits = 16;
    uint32_t frames = 1600;
    int64_t declaredExtraBytes = 0; // the data chunk claims this many more bytes than it has
};

void writeWav(const std::string& path, const WavSpec& spec)
{
    // With the defaults a frame is 1 * 16 / 8 = 2 bytes, so 1600 frames make 3200 bytes of data.
    const uint32_t blockAlign = spec.channels * spec.bits / 8;
    const uint32_t dataBytes = spec.frames * blockAlign;
    std::string out;
    // The lowest byte goes out first, which gives the little-endian order WAV needs on any host:
    // 16000 (0x3E80) is written as 80 3E 00 00.
    auto u32 = [&](uint32_t v) { for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF)); };
    auto u16 = [&](uint16_t v) { for (int i = 0; i < 2; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF)); };
    // Only the claimed size grows, not the data: with 3200 extra bytes the header says 6400 while
    // 3200 follow.
    const uint32_t declared = static_cast<uint32_t>(dataBytes + spec.declaredExtraBytes);
    out += "RIFF";
    // The RIFF size leaves out its own 8-byte header: 4 bytes of "WAVE", 24 of the fmt chunk and 8
    // of the data header make 36. It uses the claimed size too, so the two sizes agree with each
    // other and only the file's real length contradicts them.
    u32(36 + declared);
    out += "WAVEfmt ";
    u32(16);
    u16(spec.format);
    u16(spec.channels);
    u32(spec.rate);
    u32(spec.rate * blockAlign);
    u16(static_cast<uint16_t>(blockAlign));
    u16(spec.bits);
    out += "data";
    u32(declared);
    out.append(dataBytes, '\0');
    std::ofstream(path, std::ios::binary) << out;
}

class SpeechEngineRecordingTest : public ::testing::Test {
protected:
    // A skip in SetUp() also keeps the test body from running, so a machine without the speech
    // packages reports skipped tests, not failed ones.
    void SetUp() override
    {
        words = toUnitFloats(loadGoForward());
        if (words.empty())
            GTEST_SKIP() << "pocketsphinx-testdata is not installed";
        if (SphinxModel::installed().missingPart())
            GTEST_SKIP() << "pocketsphinx-en-us is not installed";
    }

    std::string tempFile(const std::string& name) const { return (home.tempDir() + "/" + QString::fromStdString(name)).toStdString(); }

    // Feeds the utterance as live buffers, faster than real time, and finishes once the
    // session has taken every buffer (as it keeps up with a real microphone).
    StreamingFinish speakLive(double rate, std::size_t framesPerBuffer)
    {
        // The recording is at 16 kHz; other rates are made from it, and at 16 kHz the samples go
        // in untouched.
        auto samples = rate == 16000 ? words : resampledFrom16k(words, rate);
        auto stream = std::make_shared<LiveAudioStream>(AudioFormat { rate });
        await(engine.startStreaming(stream, AudioFormat { rate }));
        for (auto& buffer : asBuffers(samples, rate, framesPerBuffer))
            stream->yield(buffer);
        stream->finish();
        // isFinished() needs the stream both ended and drained, so stream->finish() has to come
        // before this wait.
        EXPECT_TRUE(pumpUntil([&] { return stream->isFinished(); }));
        // If the wait timed out, a default StreamingFinish is compared instead of reading an empty
        // optional.
        return await(engine.finishStreaming()).value_or(StreamingFinish {});
    }

    // One live decode of the recorded utterance straight on `recognizer`: its text.
    std::string decodeOnce(SphinxRecognizer& recognizer) const
    {
        std::string error;
        auto decode = recognizer.beginLive(16000, error);
        // The reason is returned as the text, so the caller's failed comparison with the expected
        // words prints it.
        if (!decode)
            return "no decode: " + error;
        decode->feed(words);
        // The decode object is destroyed on return and its decoder handed back, which lets callers
        // count idle decoders straight afterwards.
        return decode->finish();
    }

    // Declared before the engine, so the temporary home exists when the engine is built and is
    // removed only after the engine is destroyed.
    TempHome home;
    FakeClock clock; // time limits stay out of the way however slow the build is
    std::vector<float> words;
    SpeechEngine engine { sharedInstalledRecognizer() };
};

TEST_F(SpeechEngineRecordingTest, LiveBuffersGiveTheWords)
{
    // Three sessions run one after another on the same engine. The comparison is with the exact
    // text, so words left over from an earlier session would show up as well.
    EXPECT_EQ(speakLive(48000, 480), StreamingFinish::withText(goForwardWords)) << "48 kHz, 10 ms buffers";
    EXPECT_EQ(speakLive(44100, 1024), StreamingFinish::withText(goForwardWords)) << "44.1 kHz, odd-sized buffers";
    EXPECT_EQ(speakLive(16000, 160), StreamingFinish::withText(goForwardWords)) << "16 kHz, no resampling";
}

TEST_F(SpeechEngineRecordingTest, RecordedFileGivesTheWords)
{
    const auto path = tempFile("znq-goforward.wav");
    // writePcm16 returns a value only when it fails, so an empty result means the file was
    // written.
    ASSERT_FALSE(WavExport::writePcm16(path, words).has_value());
    const auto result = await(engine.transcribe(path));
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->text, goForwardWords);
    EXPECT_FALSE(result->error.has_value());
}

TEST_F(SpeechEngineRecordingTest, SilenceGivesNoWords)
{
    const auto path = tempFile("znq-silence.wav");
    ASSERT_FALSE(WavExport::writePcm16(path, std::vector<float>(16000, 0.0f)).has_value());
    const auto result = await(engine.transcribe(path));
    ASSERT_TRUE(result.has_value());
    // Empty text with no error is what tells silence from an unreadable file, whose text is empty
    // too.
    EXPECT_EQ(result->text, "");
    EXPECT_FALSE(result->error.has_value());

    auto stream = std::make_shared<LiveAudioStream>(AudioFormat { 48000 });
    await(engine.startStreaming(stream, AudioFormat { 48000 }));
    stream->finish();
    EXPECT_EQ(await(engine.finishStreaming()), StreamingFinish::withText("")) << "a stream that ends with no audio";
}

TEST_F(SpeechEngineRecordingTest, BadFilesTakeTheNoResultPath)
{
    struct Case {
        const char* name;
        std::function<void(const std::string&)> make;
    };
    // The writeWav cases each change one property of the default file, except the float one, which
    // needs 32-bit samples along with its format tag. The "missing" case creates nothing, so its
    // path leads nowhere.
    const Case cases[] = {
        { "missing", [](const std::string&) {} },
        { "empty", [](const std::string& p) { std::ofstream(p, std::ios::binary); } },
        { "not a WAV", [](const std::string& p) { std::ofstream(p) << "go forward ten meters, but as text\n"; } },
        { "truncated", [](const std::string& p) { writeWav(p, { .declaredExtraBytes = 3200 }); } },
        { "44.1 kHz", [](const std::string& p) { writeWav(p, { .rate = 44100 }); } },
        { "stereo", [](const std::string& p) { writeWav(p, { .channels = 2 }); } },
        { "8-bit", [](const std::string& p) { writeWav(p, { .bits = 8 }); } },
        { "float samples", [](const std::string& p) { writeWav(p, { .format = 3, .bits = 32 }); } },
    };
    int index = 0;
    for (const auto& c : cases) {
        // Each case gets its own number, from znq-bad-0.wav on, so the "missing" case cannot find
        // a file that another case wrote.
        const auto path = tempFile("znq-bad-" + std::to_string(index++) + ".wav");
        c.make(path);
        const auto result = await(engine.transcribe(path));
        // This only shows that the call answered in time and guards the dereferences below; the
        // failure itself is reported inside the result.
        ASSERT_TRUE(result.has_value()) << c.name;
        EXPECT_EQ(result->text, "") << c.name;
        EXPECT_EQ(result->error, TranscribeError::unreadableFile) << c.name;
    }
}

TEST_F(SpeechEngineRecordingTest, WarmUpLeavesNoFileBehind)
{
    await(engine.prewarm());
    // Ready assets show that the warm-up did its work; without this check, the empty file list
    // below would also pass if it had never run.
    EXPECT_TRUE(engine.assetsReady());
    EXPECT_TRUE(QDir(home.tempDir()).entryList({ "znq-warm-*" }, QDir::Files).isEmpty());
}

// The decoder on the dictionary cut to the language model's words hears what it hears on the
// whole dictionary: the same text for Debian's read sentences, and the cut is kept in the cache.
TEST_F(SpeechEngineRecordingTest, CutDictionaryGivesTheWordsOfTheFullOne)
{
    SphinxModel fullModel = SphinxModel::installed();
    // The two recognisers differ in this flag alone, so a difference in text can only come from
    // the dictionary.
    fullModel.cutDictionary = false;
    SphinxRecognizer full(fullModel, std::make_shared<WrittenFormComposer>());
    SphinxRecognizer cut(SphinxModel::installed(), std::make_shared<WrittenFormComposer>());
    const QDir librivox(QStringLiteral("/usr/share/pocketsphinx/test/data/librivox"));
    const QStringList sentences = librivox.entryList({ "*.wav" }, QDir::Files, QDir::Name);
    if (sentences.isEmpty())
        GTEST_SKIP() << "pocketsphinx-testdata's LibriVox sentences are not installed";
    // The list is sorted by name and cut to at most two entries, so each run decodes the same
    // sentences and a single installed one is enough.
    for (const QString& name : sentences.mid(0, 2)) {
        const std::string path = librivox.filePath(name).toStdString();
        const FileDecode whole = full.decodeFile(path, {});
        ASSERT_EQ(whole.status, FileDecodeStatus::decoded) << whole.detail;
        // The full dictionary's text is the reference. If it were empty, two empty texts would
        // match and prove nothing.
        ASSERT_FALSE(whole.text.empty()) << path;
        EXPECT_EQ(cut.decodeFile(path, {}).text, whole.text) << path;
    }
    EXPECT_EQ(decodeOnce(cut), goForwardWords);
    EXPECT_TRUE(QFile::exists(home.cacheHome() + "/com.sayloft/speech/vocabulary.dict"));
}

TEST_F(SpeechEngineRecordingTest, OverlappingDecodesLeaveOneDecoderBehind)
{
    // A recogniser of the test's own, not the one the fixture's engine shares, so the decoder
    // counts start from zero.
    SphinxRecognizer recognizer(SphinxModel::installed(), std::make_shared<WrittenFormComposer>());
    std::string error;
    auto first = recognizer.beginLive(16000, error);
    // Begun while the first decode is still open, so there is no idle decoder to take and a second
    // one is created.
    auto second = recognizer.beginLive(16000, error);
    ASSERT_TRUE(first && second) << error;
    EXPECT_EQ(recognizer.decodersCreated(), 2u);
    first->feed(words);
    second->feed(words);
    EXPECT_EQ(first->finish(), goForwardWords);
    EXPECT_EQ(second->finish(), goForwardWords);
    // Destroying a decode, not calling finish() on it, hands the decoder back. The first one
    // returned is kept; the second finds that place taken and is freed. decodersCreated() counts
    // creations, so it stays at 2.
    first.reset();
    second.reset();
    EXPECT_EQ(recognizer.idleDecoders(), 1u) << "the second decoder's memory is given back";

    auto next = recognizer.beginLive(16000, error);
    ASSERT_TRUE(next) << error;
    EXPECT_EQ(recognizer.decodersCreated(), 2u) << "the kept decoder is reused";
}

// The app's warm-up and a dictation started during it check the assets on two workers at once.
TEST_F(SpeechEngineRecordingTest, WarmUpsAtOnceCreateOneDecoder)
{
    SphinxRecognizer recognizer(SphinxModel::installed(), std::make_shared<WrittenFormComposer>());
    std::optional<std::string> errors[2];
    std::thread other([&] { errors[1] = recognizer.ensureAssets(); });
    errors[0] = recognizer.ensureAssets();
    // The two threads write different elements of errors, so they need no lock, and join() makes
    // the worker's write visible before it is read below.
    other.join();
    EXPECT_EQ(errors[0], std::nullopt);
    EXPECT_EQ(errors[1], std::nullopt);
    // Both calls succeed on a single creation, so the later caller must use the decoder the
    // earlier one made and not build its own.
    EXPECT_EQ(recognizer.decodersCreated(), 1u);
    EXPECT_EQ(recognizer.idleDecoders(), 1u);

    std::string error;
    auto decode = recognizer.beginLive(16000, error);
    ASSERT_TRUE(decode) << error;
    decode->feed(words);
    EXPECT_EQ(decode->finish(), goForwardWords);
    EXPECT_EQ(recognizer.decodersCreated(), 1u) << "the warm decoder serves the dictation";
}

// Renewal after every utterance longer than one second: the recorded utterance is 2.8 s.
TEST_F(SpeechEngineRecordingTest, LongUtteranceGetsTheKeptDecoderRenewed)
{
    SphinxRecognizer recognizer(SphinxModel::installed(), std::make_shared<WrittenFormComposer>(), 1.0);
    EXPECT_EQ(decodeOnce(recognizer), goForwardWords);
    // The flag is already up when the decode has been handed back, while the replacement is built
    // in the background. That is why the counts are read only after the wait below: one original
    // and one replacement make 2.
    EXPECT_TRUE(recognizer.renewalPending());
    ASSERT_TRUE(pumpUntil([&] { return !recognizer.renewalPending(); }));
    EXPECT_EQ(recognizer.decodersCreated(), 2u);
    EXPECT_EQ(recognizer.idleDecoders(), 1u) << "the spent decoder is freed, its replacement kept";

    EXPECT_EQ(decodeOnce(recognizer), goForwardWords) << "the replacement decodes";
    EXPECT_EQ(recognizer.decodersCreated(), 2u);
}

TEST_F(SpeechEngineRecordingTest, DictationDuringRenewalIsDecodedAndLeavesOneDecoder)
{
    SphinxRecognizer recognizer(SphinxModel::installed(), std::make_shared<WrittenFormComposer>(), 1.0);
    std::string error;
    auto first = recognizer.beginLive(16000, error);
    ASSERT_TRUE(first) << error;
    first->feed(words);
    EXPECT_EQ(first->finish(), goForwardWords);
    // Handing back the decoder, now past the 1 s limit, starts the renewal, yet it stays available
    // until the replacement is ready.
    first.reset();

    // The next dictation takes the spent decoder at once, and is still going when its
    // replacement is ready.
    auto second = recognizer.beginLive(16000, error);
    ASSERT_TRUE(second) << error;
    EXPECT_EQ(recognizer.decodersCreated(), 1u) << "no wait for the replacement";
    second->feed(words);
    // Waits for the creation count, not for renewalPending(), so that the replacement exists while
    // the second decode still holds the spent decoder.
    ASSERT_TRUE(pumpUntil([&] { return recognizer.decodersCreated() == 2; }));
    EXPECT_EQ(second->finish(), goForwardWords);
    second.reset();
    EXPECT_EQ(recognizer.idleDecoders(), 1u) << "the spent decoder goes when it comes back";
    EXPECT_FALSE(recognizer.renewalPending());

    EXPECT_EQ(decodeOnce(recognizer), goForwardWords);
    EXPECT_EQ(recognizer.decodersCreated(), 2u);
}

// A limit too large for the decoder's frame count, or not a number, means never.
TEST_F(SpeechEngineRecordingTest, UnusableRenewalLimitNeverRenews)
{
    // Every ordered comparison with NaN is false, so a range check that stops 1e9 may let NaN
    // through; both values need a run.
    for (const double limit : { 1e9, std::numeric_limits<double>::quiet_NaN() }) {
        SphinxRecognizer recognizer(SphinxModel::installed(), std::make_shared<WrittenFormComposer>(), limit);
        EXPECT_EQ(decodeOnce(recognizer), goForwardWords) << limit;
        EXPECT_FALSE(recognizer.renewalPending()) << limit;
        EXPECT_EQ(recognizer.idleDecoders(), 1u) << limit;
    }
}

// A plain TEST without the fixture: it needs neither the recording nor the installed model, so it
// also runs where the others are skipped.
TEST(SpeechEngineMissingModelTest, MissingModelTakesTheAssetsUnavailablePath)
{
    TempHome home;
    FakeClock clock;
    // The model directory is the fresh temporary home, which holds no model files.
    SpeechEngine engine(std::make_shared<SphinxRecognizer>(SphinxModel::inDirectory(home.root().toStdString()), std::make_shared<WrittenFormComposer>()));

    auto stream = std::make_shared<LiveAudioStream>(AudioFormat { 48000 });
    await(engine.startStreaming(stream, AudioFormat { 48000 }));
    stream->finish();
    // The live path gives the same empty text as silence and names no cause; the cause comes out
    // only when a file is transcribed.
    EXPECT_EQ(await(engine.finishStreaming()), StreamingFinish::withText("")) << "no words: the run takes the file road";
    EXPECT_FALSE(engine.assetsReady());

    const auto path = (home.tempDir() + "/znq-any.wav").toStdString();
    // The file is well formed, so the error below can only be about the assets and not about
    // reading the file.
    ASSERT_FALSE(WavExport::writePcm16(path, std::vector<float>(1600, 0.0f)).has_value());
    const auto result = await(engine.transcribe(path));
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->error, TranscribeError::assetsUnavailable);
    EXPECT_EQ(result->text, "");
}

} // namespace
} // namespace sayloft
