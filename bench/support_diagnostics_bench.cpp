// The caller's cost of recording a support event: a lock, two clock reads and one queued
// write. The writes themselves run on the log's own queue; the caller never waits for them.
#include "services/support/SupportDiagnostics.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

using sayloft::SupportDiagnostics;

// Steady recording: the queue writes as fast as the disk allows, and whatever does not fit
// in the 256-write backlog is counted as dropped. Either way record() returns at once.
void BM_RecordSteady(benchmark::State& state)
{
    QTemporaryDir dir;
    SupportDiagnostics log(dir.filePath("SupportDiagnostics").toStdString());
    for (auto _ : state)
        log.record(SupportDiagnostics::Event::talkDown, 1, 2, 3);
    // After the loop: not timed.
    log.flush(30);
    state.counters["dropped"] = static_cast<double>(log.droppedCount());
}
BENCHMARK(BM_RecordSteady)->Iterations(20000)->Repetitions(9)->ReportAggregatesOnly(true);

// Every event is queued: the backlog is drained (outside the timing) before it fills.
void BM_RecordQueued(benchmark::State& state)
{
    QTemporaryDir dir;
    SupportDiagnostics log(dir.filePath("SupportDiagnostics").toStdString());
    int sinceDrain = 0;
    for (auto _ : state) {
        log.record(SupportDiagnostics::Event::pasteQueued, 7, 120);
        if (++sinceDrain == 200) {
            state.PauseTiming();
            log.flush(30);
            sinceDrain = 0;
            state.ResumeTiming();
        }
    }
    // After the loop: not timed.
    log.flush(30);
    state.counters["dropped"] = static_cast<double>(log.droppedCount());
}
BENCHMARK(BM_RecordQueued)->Iterations(4000)->Repetitions(9)->ReportAggregatesOnly(true);

} // namespace

BENCHMARK_MAIN();
