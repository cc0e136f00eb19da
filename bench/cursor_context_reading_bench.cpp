// One reading of the cursor context through AT-SPI (the reader's thread, the accessibility bus,
// the application's answers), beside LXTerminal and two GTK editors on the desktop rig: the first
// reading of a fresh reader (its connection included), readings while the field keeps the focus,
// and a reading right after the other editor took the focus. Each also reports the AT-SPI calls a
// reading made. Run inside scripts/desktop-rig.sh:
//   scripts/desktop-rig.sh build-release/bench/bench_cursor_context_reading
#include "bench/QtBenchmarkMain.h"
#include "desktop/TextTarget.h"
#include "pipeline/CursorContext.h"
#include "platform/atspi/AtspiBusAddress.h"
#include "platform/atspi/AtspiReader.h"
#include "platform/x11/X11ActiveWindowWatch.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace sayloft {
namespace {

using testing::pumpFor;
using testing::pumpUntil;

std::optional<CursorContext> readContext(AtspiReader& reader)
{
    std::optional<CursorContext> result;
    auto read = [&]() -> QCoro::Task<void> {
        result = co_await reader.run<CursorContext>(
            [](FocusedTextSource& source) { return CursorContext::capture(source); });
    };
    read();
    pumpUntil([&] { return result.has_value(); }, 10);
    return result;
}

QString run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(10000);
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

// LXTerminal, and mousepad and gedit each on a file of its own with the caret at its end.
struct Desktop {
    QTemporaryDir dir;
    QProcess terminal;
    QProcess mousepad;
    QProcess gedit;
    QString mousepadWindow;
    QString geditWindow;

    bool start()
    {
        if (!std::getenv("SAYLOFT_RIG_FIFO")) {
            std::fprintf(stderr, "runs inside scripts/desktop-rig.sh\n");
            return false;
        }
        terminal.start("lxterminal", {});
        for (const auto& [name, text] : { std::pair { "a.txt", "Hello there" }, std::pair { "b.txt", "Hello there. " } }) {
            QFile file(dir.filePath(name));
            if (!file.open(QIODevice::WriteOnly))
                return false;
            file.write(text);
        }
        mousepad.start("mousepad", { dir.filePath("a.txt") });
        gedit.start("gedit", { "--new-window", dir.filePath("b.txt") });
        const auto window = [](const char* windowClass) {
            QString id;
            pumpUntil([&] { return !(id = run("xdotool", { "search", "--onlyvisible", "--class", windowClass }).section('\n', 0, 0)).isEmpty(); }, 20);
            return id;
        };
        mousepadWindow = window("mousepad");
        geditWindow = window("gedit");
        if (mousepadWindow.isEmpty() || geditWindow.isEmpty()) {
            std::fprintf(stderr, "the editors did not come up\n");
            return false;
        }
        for (const QString& id : { mousepadWindow, geditWindow }) {
            activate(id);
            run("xdotool", { "key", "--clearmodifiers", "ctrl+End" });
        }
        pumpFor(1.0);
        return true;
    }

    void activate(const QString& window)
    {
        run("xdotool", { "windowactivate", "--sync", window });
        // The toolkit announces its focus a moment after the window manager moved it.
        pumpFor(0.3);
    }

    ~Desktop()
    {
        for (QProcess* process : { &terminal, &mousepad, &gedit }) {
            process->kill();
            process->waitForFinished(3000);
        }
    }
};

Desktop& desktop()
{
    static Desktop* instance = [] {
        auto* d = new Desktop;
        if (!d->start())
            std::exit(1);
        return d;
    }();
    return *instance;
}

void timedReading(benchmark::State& state, AtspiReader& reader, uint64_t& calls, int& readable)
{
    const uint64_t before = reader.callsMade();
    QElapsedTimer timer;
    timer.start();
    const auto context = readContext(reader);
    state.SetIterationTime(static_cast<double>(timer.nsecsElapsed()) / 1e9);
    calls += reader.callsMade() - before;
    readable += context && context->available ? 1 : 0;
}

void report(benchmark::State& state, uint64_t calls, int readable)
{
    state.counters["calls"] = benchmark::Counter(static_cast<double>(calls), benchmark::Counter::kAvgIterations);
    state.counters["readable"] = benchmark::Counter(readable, benchmark::Counter::kAvgIterations);
}

void BM_FirstReading(benchmark::State& state)
{
    Desktop& d = desktop();
    d.activate(d.mousepadWindow);
    uint64_t calls = 0;
    int readable = 0;
    for (auto _ : state) {
        // As the application starts it: connected at start-up, a dictation right after.
        AtspiReader reader(atspiBusAddress::find, X11ActiveWindowWatch::open());
        reader.connectInBackground();
        timedReading(state, reader, calls, readable);
    }
    report(state, calls, readable);
}
BENCHMARK(BM_FirstReading)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

void BM_ReadingFocusUnchanged(benchmark::State& state)
{
    Desktop& d = desktop();
    d.activate(d.mousepadWindow);
    AtspiReader reader(atspiBusAddress::find, X11ActiveWindowWatch::open());
    readContext(reader);
    uint64_t calls = 0;
    int readable = 0;
    for (auto _ : state)
        timedReading(state, reader, calls, readable);
    report(state, calls, readable);
}
BENCHMARK(BM_ReadingFocusUnchanged)->UseManualTime()->Iterations(50)->Unit(benchmark::kMillisecond);

void BM_ReadingAfterSwitch(benchmark::State& state)
{
    Desktop& d = desktop();
    AtspiReader reader(atspiBusAddress::find, X11ActiveWindowWatch::open());
    readContext(reader);
    uint64_t calls = 0;
    int readable = 0;
    bool toGedit = true;
    for (auto _ : state) {
        d.activate(toGedit ? d.geditWindow : d.mousepadWindow);
        toGedit = !toGedit;
        timedReading(state, reader, calls, readable);
    }
    report(state, calls, readable);
}
BENCHMARK(BM_ReadingAfterSwitch)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace sayloft

int main(int argc, char** argv) { return sayloft::runQtBenchmarks<QApplication>(argc, argv); }
