// Time from starting a capture to its first buffer, against the sound server of the
// environment (run inside scripts/desktop-rig.sh; skipped without a microphone). Measures
// the default source, or the source named by SAYLOFT_BENCH_SOURCE.
#include "bench/QtBenchmarkMain.h"
#include "platform/AudioCaptureDevice.h"
#include "platform/pulse/PulseAudioSystem.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <chrono>
#include <cstdlib>
#include <string>
#include <condition_variable>
#include <mutex>

using namespace sayloft;

namespace {

// Notes when the first buffer after a reset arrives and hands that time to the waiting benchmark.
// The mutex guards both the flag and the time, as buffers may be delivered on another thread.
class FirstBufferSink final : public AudioCaptureSink {
public:
    // The time is taken here rather than in wait, so waking the waiting thread does not count. The
    // samples are ignored: a silent buffer counts too, and later buffers leave the time unchanged.
    void captureDelivered(const float*, std::size_t) override
    {
        std::lock_guard lock(mutex_);
        if (!arrived_) {
            arrived_ = true;
            at_ = std::chrono::steady_clock::now();
            cv_.notify_all();
        }
    }
    // Failures and interruptions are not passed on; if no buffer comes, they show up as a timeout
    // in wait.
    void captureFailed(const std::string&) override {}
    void captureInterrupted(const std::string&) override {}

    // Call before each start. A flag left from the previous round would make wait return at once
    // with the old time.
    void reset()
    {
        std::lock_guard lock(mutex_);
        arrived_ = false;
    }
    bool wait(std::chrono::steady_clock::time_point& at)
    {
        std::unique_lock lock(mutex_);
        // The predicate covers a buffer that came before the wait began, as well as spurious
        // wake-ups. On a timeout `at` stays untouched.
        if (!cv_.wait_for(lock, std::chrono::seconds(5), [this] { return arrived_; }))
            return false;
        at = at_;
        return true;
    }

private:
    std::mutex mutex_;
    std::condition_variable cv_;
    bool arrived_ = false;
    std::chrono::steady_clock::time_point at_;
};

// The device is found and opened once, outside the measurement; each iteration times only the
// start up to the first buffer.
void BM_StartToFirstBuffer(benchmark::State& state)
{
    AudioSystem& system = AudioSystem::shared();
    const AudioSourceList list = system.sources();
    const char* chosen = std::getenv("SAYLOFT_BENCH_SOURCE");
    const std::string wanted = chosen && *chosen ? chosen : list.defaultName.value_or("");
    AudioSourceInfo source;
    for (const auto& s : list.sources) {
        if (s.name == wanted)
            source = s;
    }
    // Still empty when no listed source has the wanted name, including a misspelt
    // SAYLOFT_BENCH_SOURCE.
    if (source.name.empty()) {
        state.SkipWithError("no microphone (run inside scripts/desktop-rig.sh)");
        return;
    }
    state.SetLabel(source.name);
    auto capture = system.makeCaptureDevice();
    FirstBufferSink sink;
    capture->setSink(&sink);
    // Opens at the source's own rate, or at 48000 when it reports none.
    if (capture->open(source, source.sampleRate > 0 ? source.sampleRate : 48000).status !=
        AudioCaptureDevice::OpenStatus::opened) {
        state.SkipWithError("the microphone could not be opened");
        return;
    }
    for (auto _ : state) {
        sink.reset();
        const auto begin = std::chrono::steady_clock::now();
        if (!capture->startRunning()) {
            state.SkipWithError("the capture did not start");
            break;
        }
        std::chrono::steady_clock::time_point first;
        if (!sink.wait(first)) {
            state.SkipWithError("no buffer within 5 s");
            break;
        }
        // Manual time in seconds: 0.012 is shown as 12 ms. Stopping the capture falls outside it.
        state.SetIterationTime(std::chrono::duration<double>(first - begin).count());
        capture->stopRunning();
    }
    // The sink is declared after the capture and so destroyed before it; detaching it here keeps
    // the capture from holding a dangling pointer.
    capture->setSink(nullptr);
    capture->close();
}
BENCHMARK(BM_StartToFirstBuffer)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(50);

} // namespace

int main(int argc, char** argv)
{
    return sayloft::runQtBenchmarks<QCoreApplication>(argc, argv);
}
