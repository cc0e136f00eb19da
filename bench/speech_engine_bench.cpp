// The speech engine on the real recogniser with Debian's recorded utterance
// (pocketsphinx-testdata, pocketsphinx-en-us):
//   LiveFinish        time from the end of a 5-second live stream, fed at real-time pace,
//                     to the final text (goal: median under 300 ms)
//   FileTranscription real-time factor of transcribing a 5-second WAV file
//   DecoderStartup    creating the model's decoder (the first dictation's cost without warm-up)
// Memory: /usr/bin/time -v bench_speech_engine --benchmark_filter=DecoderStartup (one decoder)
// and --benchmark_filter=LiveFinish (warm engine with its decoders).
#include "audio/SpeechEngine.h"
#include "audio/WavExport.h"
#include "bench/QtBenchmarkMain.h"
#include "platform/sphinx/SphinxRecognizer.h"
#include "speech/WrittenFormComposer.h"
#include "support/InstalledRecognizer.h"
#include "support/SpeechRecording.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

using namespace sayloft;
using namespace sayloft::testing;

namespace {

using SteadyClock = std::chrono::steady_clock;

// Sets both the length of the test audio and the divisor of the real-time factor in
// BM_FileTranscription, so the two stay in step when it changes.
constexpr double kStreamSeconds = 5.0;
constexpr double kCaptureRate = 48000;

// The utterance followed by silence, `kStreamSeconds` long, at 16 kHz.
std::vector<float> fiveSecondsOfSpeech()
{
    auto samples = toUnitFloats(loadGoForward());
    // Gives 5.0 * 16000 = 80000 samples: a shorter recording is filled up with zeros, a longer one
    // would be cut.
    samples.resize(static_cast<std::size_t>(kStreamSeconds * 16000), 0.0f);
    return samples;
}

// Runs the Qt event loop on the calling thread until the condition holds, so coroutines that
// resume through events can make progress. There is no time limit, so the awaited work must
// finish. The 200-microsecond sleep bounds the polling load but also adds a little to the times
// measured around it.
template <typename Done>
void spinUntil(Done done)
{
    while (!done()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        QCoreApplication::sendPostedEvents();
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
}

template <typename T>
T await(QCoro::Task<T> task)
{
    std::optional<T> slot;
    // The lambda captures nothing on purpose: its closure dies at the end of this statement, while
    // parameters live in the coroutine's frame. The reference to `slot` stays valid because this
    // function does not return before the slot is filled.
    [](QCoro::Task<T> t, std::optional<T>& out) -> QCoro::Task<void> { out = co_await std::move(t); }(std::move(task), slot);
    spinUntil([&] { return slot.has_value(); });
    return std::move(*slot);
}

void await(QCoro::Task<void> task)
{
    bool done = false;
    // A void task leaves no value to look for, so a flag set after the co_await marks its end.
    [](QCoro::Task<void> t, bool& out) -> QCoro::Task<void> {
        co_await std::move(t);
        out = true;
    }(std::move(task), done);
    spinUntil([&] { return done; });
}

bool haveSpeechData(benchmark::State& state)
{
    if (loadGoForward().empty() || SphinxModel::installed().missingPart()) {
        state.SkipWithError("needs pocketsphinx-testdata and pocketsphinx-en-us");
        return false;
    }
    return true;
}

double median(std::vector<double> values)
{
    // The vector is taken by value, so sorting leaves the caller's order alone. Nine values give
    // values[4]; four give the mean of values[1] and values[2].
    std::sort(values.begin(), values.end());
    const auto n = values.size();
    return n == 0 ? 0 : (n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2);
}

void BM_LiveFinish(benchmark::State& state)
{
    if (!haveSpeechData(state))
        return;
    SpeechEngine engine(sharedInstalledRecognizer());
    await(engine.prewarm());
    // 480 samples at 48000 Hz last 10 ms, which must match the pace of the microphone thread
    // below; five seconds make 500 buffers.
    const auto buffers = asBuffers(resampledFrom16k(fiveSecondsOfSpeech(), kCaptureRate), kCaptureRate, 480);

    std::vector<double> latencies;
    int wrong = 0;
    for (auto _ : state) {
        auto stream = std::make_shared<LiveAudioStream>(AudioFormat { kCaptureRate });
        await(engine.startStreaming(stream, AudioFormat { kCaptureRate }));
        // Also publishes `endedAt`, which is a plain variable: it is written before this flag is
        // set and read only after the flag was seen.
        std::atomic<bool> ended { false };
        SteadyClock::time_point endedAt;
        std::thread microphone([&] {
            auto due = SteadyClock::now();
            for (const auto& buffer : buffers) {
                // Each deadline is counted from the previous deadline, not from the wake-up, so
                // late wake-ups do not add up and stretch the stream.
                due += std::chrono::milliseconds(10);
                std::this_thread::sleep_until(due);
                stream->yield(buffer);
            }
            // Taken before finish(), so the cost of closing the stream counts towards the latency.
            endedAt = SteadyClock::now();
            stream->finish(); // the recorder stopped
            ended = true;
        });
        spinUntil([&] { return ended.load(); });
        const auto outcome = await(engine.finishStreaming());
        // Taken before the join, so waiting for the thread to exit is not measured.
        const auto gotAt = SteadyClock::now();
        microphone.join();
        const double seconds = std::chrono::duration<double>(gotAt - endedAt).count();
        latencies.push_back(seconds * 1000);
        state.SetIterationTime(seconds);
        if (outcome != StreamingFinish::withText(goForwardWords))
            ++wrong;
    }
    state.counters["median_ms"] = median(latencies);
    state.counters["max_ms"] = *std::max_element(latencies.begin(), latencies.end());
    state.counters["wrong_texts"] = wrong;
}
// Manual time leaves out the five seconds of feeding, so a fixed count keeps the run near 45
// seconds. It also guarantees that max_element has a value to point to.
BENCHMARK(BM_LiveFinish)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(9);

void BM_FileTranscription(benchmark::State& state)
{
    if (!haveSpeechData(state))
        return;
    SpeechEngine engine(sharedInstalledRecognizer());
    await(engine.prewarm());
    const auto path = std::filesystem::path(QDir::tempPath().toStdString()) / "znq-bench-goforward.wav";
    std::filesystem::remove(path);
    if (WavExport::writePcm16(path, fiveSecondsOfSpeech())) {
        state.SkipWithError("cannot write the WAV file");
        return;
    }
    std::vector<double> factors;
    for (auto _ : state) {
        const auto start = SteadyClock::now();
        const auto result = await(engine.transcribe(path.string()));
        const double seconds = std::chrono::duration<double>(SteadyClock::now() - start).count();
        // Half a second of work on five seconds of audio gives 0.1; below 1 is faster than real
        // time.
        factors.push_back(seconds / kStreamSeconds);
        state.SetIterationTime(seconds);
        if (result.text != goForwardWords)
            state.SkipWithError("wrong text");
    }
    std::filesystem::remove(path);
    state.counters["real_time_factor"] = median(factors);
}
BENCHMARK(BM_FileTranscription)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(9);

void BM_DecoderStartup(benchmark::State& state)
{
    if (!haveSpeechData(state))
        return;
    for (auto _ : state) {
        // A new recogniser in each iteration, built outside the timed part, so that ensureAssets()
        // cannot profit from an earlier iteration's decoder.
        SphinxRecognizer recognizer(SphinxModel::installed(), std::make_shared<WrittenFormComposer>());
        const auto start = SteadyClock::now();
        const auto error = recognizer.ensureAssets();
        state.SetIterationTime(std::chrono::duration<double>(SteadyClock::now() - start).count());
        if (error)
            state.SkipWithError(error->c_str());
    }
}
BENCHMARK(BM_DecoderStartup)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char** argv)
{
    return sayloft::runQtBenchmarks<QCoreApplication>(argc, argv);
}
