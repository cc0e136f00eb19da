// Key-up to text in the field, through the real application on the desktop rig, for
// recordings of about 3, 6 and 21 seconds (Debian's LibriVox sentences, the longest four of
// them joined with sox), and the resident memory of the application idle, after 10 and after
// 50 dictations. Run inside scripts/desktop-rig.sh:
//   scripts/desktop-rig.sh build-release/tests/bench_dictation_latency
// With SAYLOFT_BENCH_APP_LOG=1 the application's log (its stages with their uptimes) is
// copied to stderr, to see where the time after key-up goes. Each length also reports when the
// live decode's finish began after key-up (finish_start_*): late means the decoder had fallen
// behind the microphone. SAYLOFT_BENCH_DICTATIONS sets the dictations per length (10);
// SAYLOFT_BENCH_SWITCH=1 puts a change of window before each dictation.
#include "bench/AppOnRig.h"
#include "bench/QtBenchmarkMain.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <benchmark/benchmark.h>

#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

namespace sayloft {
namespace {

using testing::pumpFor;
using testing::pumpUntil;

struct Rig : testing::AppOnRig {
    // The benchmark binary sits in <build>/bench, the helpers and the application one level up.
    bool start() { return AppOnRig::start(QCoreApplication::applicationDirPath() + "/../sayloft", {}, 8.0); }

    // The recordings by length: [0] about 3 s, [1] about 6 s, [2] about 21 s.
    QStringList recordings()
    {
        const QString dir = QStringLiteral("/usr/share/pocketsphinx/test/data/librivox/sense_and_sensibility_01_austen_64kb-");
        const QString joined = home.tempDir() + "/four-sentences.wav";
        if (!QFile::exists(joined)) {
            QStringList parts;
            for (const char* n : { "0870", "0880", "0890", "0920" })
                parts << dir + n + ".wav";
            QProcess::execute("sox", parts << joined);
        }
        return { dir + "0880.wav", dir + "0920.wav", joined };
    }

    // The support event log's lines (each dictation's stages with their uptimes), to stderr.
    void printStages() const
    {
        QDirIterator files(home.dataHome(), { QStringLiteral("current.jsonl") }, QDir::Files, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            QFile file(files.next());
            if (file.open(QIODevice::ReadOnly))
                std::fprintf(stderr, "%s", file.readAll().constData());
        }
    }
};

Rig& rig()
{
    static Rig* instance = [] {
        auto* r = new Rig;
        if (!r->start())
            std::fprintf(stderr, "the application did not start on the rig\n");
        return r;
    }();
    return *instance;
}

// Waits until resident memory has stayed within half a megabyte for three seconds (at most 60 s).
double settledResidentMegabytes(const Rig& r)
{
    double settled = r.residentMegabytes();
    QElapsedTimer still;
    still.start();
    for (int i = 0; i < 120 && still.elapsed() < 3000; ++i) {
        pumpFor(0.5);
        const double now = r.residentMegabytes();
        if (std::abs(now - settled) > 0.5) {
            settled = now;
            still.restart();
        }
    }
    return settled;
}

// Measured first, before any dictation has run. Idle is the application once its launch
// warm-up has loaded the recogniser's decoder (about 90 MB, a few seconds after the talk key
// goes live); launch_rss_MB is the figure two seconds after the talk key went live, which can
// fall in the middle of that warm-up.
void BM_IdleResidentMemory(benchmark::State& state)
{
    Rig& r = rig();
    pumpFor(2.0);
    const double atLaunch = r.residentMegabytes();
    for (auto _ : state)
        benchmark::DoNotOptimize(r.app.processId());
    state.counters["launch_rss_MB"] = atLaunch;
    state.counters["rss_MB"] = settledResidentMegabytes(r);
}
BENCHMARK(BM_IdleResidentMemory)->Iterations(1);

double percentile(std::vector<double> values, double fraction)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[static_cast<std::size_t>(fraction * static_cast<double>(values.size() - 1) + 0.5)];
}

// With SAYLOFT_BENCH_SWITCH=1 each dictation follows a change of window: a second window takes
// the focus, then the field's window takes it back, as a user switching to write there.
struct WindowSwitch {
    std::unique_ptr<testing::TextTarget> other;
    bool on = qEnvironmentVariableIntValue("SAYLOFT_BENCH_SWITCH") != 0;

    bool into(testing::TextTarget& target)
    {
        if (!on)
            return true;
        if (!other) {
            other = std::make_unique<testing::TextTarget>();
            if (!other->started())
                return false;
        }
        return other->focus("text") && target.focus("text");
    }
};

// When the live decode's finish began, from the application's log line written after `from`
// (the application's uptime, the same monotonic clock as the benchmark's); negative if none.
double decodeFinishStartUptime(const QString& log, qsizetype from)
{
    static const QRegularExpression line(QStringLiteral("live decode finished:.* startedAtUptime=([0-9.]+)"));
    double started = -1;
    for (auto it = line.globalMatch(log, from); it.hasNext();)
        started = it.next().captured(1).toDouble();
    return started;
}

// Ten dictations of one length in one benchmark run, with their median and 90th percentile
// as counters. (Ten repetitions with a custom p90 statistic crashed inside Debian's
// libbenchmark, in ComputeStats, once the repetitions were done.) The 3-second batch comes
// first, so its rss_MB is the figure after 10 dictations.
void BM_KeyUpToTextInField(benchmark::State& state)
{
    Rig& r = rig();
    const QString recording = r.recordings().value(static_cast<int>(state.range(0)));
    std::vector<double> milliseconds;
    std::vector<double> finishStarts;
    int missed = 0;
    const int asked = qEnvironmentVariableIntValue("SAYLOFT_BENCH_DICTATIONS");
    const int dictations = asked > 0 ? asked : 10;
    static WindowSwitch windowSwitch;
    for (auto _ : state) {
        for (int i = 0; i < dictations; ++i) {
            if (!windowSwitch.into(*r.target))
                std::fprintf(stderr, "bench: the switch of window failed\n");
            r.target->set("text", "");
            r.key(true);
            r.feed(recording);
            pumpFor(0.3); // the last written audio may still sit in the microphone's fifo
            const qsizetype logFrom = r.log.size();
            QElapsedTimer timer;
            r.key(false);
            timer.start();
            const double keyUpUptime = static_cast<double>(QDeadlineTimer::current().deadlineNSecs()) / 1e9;
            const bool arrived = pumpUntil([&] { return !r.target->text("text").value_or("").isEmpty(); }, 20);
            if (!arrived) {
                // Counted as missed and left out of the figures rather than ending the batch: on a
                // loaded machine the rig's microphone can give no audio at a recording's start,
                // or the decoder fall so far behind that the dictation gives no text.
                ++missed;
                if (r.echoLog)
                    std::fprintf(stderr, "bench: key-up at uptime %.3f, no text arrived\n", keyUpUptime);
                pumpFor(1.0);
                continue;
            }
            milliseconds.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
            if (r.echoLog)
                std::fprintf(stderr, "bench: key-up at uptime %.3f, text in the field after %.0f ms\n", keyUpUptime, milliseconds.back());
            pumpFor(1.0); // let the clipboard restore and the flash settle
            if (const double started = decodeFinishStartUptime(r.log, logFrom); started >= 0)
                finishStarts.push_back((started - keyUpUptime) * 1000.0);
        }
    }
    if (r.echoLog)
        r.printStages();
    state.counters["median_ms"] = percentile(milliseconds, 0.5);
    state.counters["p90_ms"] = percentile(milliseconds, 0.9);
    state.counters["min_ms"] = percentile(milliseconds, 0.0);
    state.counters["max_ms"] = percentile(milliseconds, 1.0);
    state.counters["finish_start_median_ms"] = percentile(finishStarts, 0.5);
    state.counters["finish_start_max_ms"] = percentile(finishStarts, 1.0);
    state.counters["missed"] = missed;
    state.counters["rss_MB"] = r.residentMegabytes();
}
BENCHMARK(BM_KeyUpToTextInField)->ArgName("recording")->Arg(0)->Arg(1)->Arg(2)->Iterations(1)->Unit(benchmark::kSecond);

// Twenty more short dictations after the thirty above: rss_MB is the figure after 50.
void BM_ResidentMemoryAfterFiftyDictations(benchmark::State& state)
{
    Rig& r = rig();
    const QString recording = r.recordings().value(0);
    for (auto _ : state) {
        for (int i = 0; i < 20; ++i) {
            r.target->set("text", "");
            r.key(true);
            r.feed(recording);
            pumpFor(0.3);
            r.key(false);
            pumpUntil([&] { return !r.target->text("text").value_or("").isEmpty(); }, 20);
            pumpFor(1.0);
        }
    }
    state.counters["rss_MB"] = settledResidentMegabytes(r);
}
BENCHMARK(BM_ResidentMemoryAfterFiftyDictations)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace
} // namespace sayloft

int main(int argc, char** argv)
{
    return sayloft::runQtBenchmarks<QApplication>(argc, argv);
}
