// Key-up to text in the field, through the real application on the desktop rig, and the
// resident memory of the idle application. Run inside scripts/desktop-rig.sh:
//   scripts/desktop-rig.sh build/tests/bench_dictation_latency --benchmark_repetitions=10
#include "desktop/TextTarget.h"
#include "platform/SettingsFile.h"
#include "platform/x11/X11Connection.h"
#include "support/TempHome.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <benchmark/benchmark.h>

#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <cstdlib>
#include <memory>

namespace sayloft {
namespace {

using testing::pumpFor;
using testing::pumpUntil;

struct Rig {
    testing::TempHome home;
    std::unique_ptr<X11Connection> keyboard = X11Connection::open();
    std::unique_ptr<testing::TextTarget> target;
    QProcess app;
    QString log;

    bool start()
    {
        if (!keyboard || !std::getenv("SAYLOFT_RIG_FEED")) {
            std::fprintf(stderr, "needs the desktop rig (X display and SAYLOFT_RIG_FEED)\n");
            return false;
        }
        QDir().mkpath(home.configHome() + "/sayloft");
        SettingsFile defaults(home.configHome() + "/sayloft/defaults.json");
        defaults.setBool("onboardingComplete", true);
        defaults.setBool("onboardingFinished", true);
        defaults.setBool("openAtLogin", false);
        defaults.setString("hotkey", "rightControl");
        defaults.setString("dictationMicrophoneSelection", "system");
        target = std::make_unique<testing::TextTarget>();
        if (!target->started() || !target->focus("text")) {
            std::fprintf(stderr, "the text window did not come up\n");
            return false;
        }
        // The benchmark binary sits in <build>/bench, the helpers and the application one level up.
        app.setProgram(QCoreApplication::applicationDirPath() + "/../sayloft");
        QObject::connect(&app, &QProcess::readyReadStandardError, [this] { log += QString::fromUtf8(app.readAllStandardError()); });
        app.start();
        return app.waitForStarted(10000) && pumpUntil([this] { return log.contains("tapCreated=true"); }, 20);
    }

    void key(bool down)
    {
        XTestFakeKeyEvent(keyboard->display(), XKeysymToKeycode(keyboard->display(), XK_Control_R), down ? True : False, CurrentTime);
        XSync(keyboard->display(), False);
    }

    bool feed()
    {
        QProcess feeder;
        feeder.start(QString::fromLocal8Bit(std::getenv("SAYLOFT_RIG_FEED")),
            { "--wait", "/usr/share/pocketsphinx/test/data/goforward.raw" });
        return feeder.waitForStarted(5000) && pumpUntil([&] { return feeder.state() != QProcess::Running; }, 30);
    }

    double residentMegabytes() const
    {
        QFile status(QStringLiteral("/proc/%1/status").arg(app.processId()));
        if (!status.open(QIODevice::ReadOnly))
            return 0;
        for (const QByteArray& line : status.readAll().split('\n')) {
            if (line.startsWith("VmRSS:"))
                return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
        }
        return 0;
    }

    ~Rig()
    {
        app.terminate();
        app.waitForFinished(3000);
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

void BM_IdleResidentMemory(benchmark::State& state)
{
    Rig& r = rig();
    pumpFor(2.0);
    for (auto _ : state)
        benchmark::DoNotOptimize(r.app.processId());
    state.counters["rss_MB"] = r.residentMegabytes();
}
// Measured first, before any dictation has run.
BENCHMARK(BM_IdleResidentMemory)->Iterations(1);

void BM_KeyUpToTextInField(benchmark::State& state)
{
    Rig& r = rig();
    for (auto _ : state) {
        r.target->set("text", "");
        r.key(true);
        r.feed();
        QElapsedTimer timer;
        r.key(false);
        timer.start();
        const bool arrived = pumpUntil([&] { return !r.target->text("text").value_or("").isEmpty(); }, 20);
        state.SetIterationTime(timer.nsecsElapsed() / 1e9);
        if (!arrived)
            state.SkipWithError("no text arrived");
        pumpFor(1.0); // let the clipboard restore and the flash settle
    }
}
BENCHMARK(BM_KeyUpToTextInField)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace sayloft

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
