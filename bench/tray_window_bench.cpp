// Opening the tray window: from a real pointer click (XTest, through the X server) on a
// stand-in for the tray icon to the window's first paint, with four recent dictations and a
// hundred My Words entries. Also reports whether any timer runs in the idle open window.
// Runs on a display: inside scripts/desktop-rig.sh.
#include "bench/QtBenchmarkMain.h"
#include "platform/SettingsFile.h"
#include "services/settings/AppSettings.h"
#include "services/words/CorrectionsDictionary.h"
#include "services/words/HistoryStore.h"
#include "ui/tray/TrayWindowContentModel.h"
#include "ui/tray/TrayWindow.h"

#include "support/TempHome.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QScreen>
#include <QThread>
#include <QTimer>
#include <QWindow>
#include <benchmark/benchmark.h>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace sayloft {
namespace {

bool pumpUntil(const std::function<bool()>& done, double seconds)
{
    QDeadlineTimer deadline(static_cast<qint64>(seconds * 1000));
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

// A small window standing where a tray icon would: a press toggles the tray window.
class IconStandIn : public QWidget {
public:
    std::function<void()> pressed;

protected:
    void mousePressEvent(QMouseEvent*) override { pressed(); }
};

// Counts the timers started on this thread while it is installed.
int activeTimers(QObject* root)
{
    int n = 0;
    for (QTimer* t : root->findChildren<QTimer*>())
        n += t->isActive() ? 1 : 0;
    return n;
}

void BM_ClickToFirstPaint(benchmark::State& state)
{
    if (QGuiApplication::platformName() != "xcb") {
        state.SkipWithError("needs the desktop rig");
        return;
    }
    testing::TempHome home;
    SettingsFile defaults(home.configHome() + "/sayloft/defaults.json");
    AppSettings settings(defaults, [](bool) {});
    CorrectionsDictionary dictionary(defaults);
    HistoryStore history(defaults);
    for (int i = 0; i < 6; ++i) {
        HistoryStore::Item item;
        item.id = QUuid::createUuid();
        item.text = QStringLiteral("Dictation number %1 with a few words about the plan for the week.").arg(i);
        item.date = static_cast<double>(QDateTime::currentSecsSinceEpoch());
        history.add(item);
    }
    for (int i = 0; i < 100; ++i)
        dictionary.add(QStringLiteral("word %1").arg(i), QStringLiteral("Word%1").arg(i));
    TrayWindowContentModel model(settings, history, TrayWindowContentModel::Hooks {});
    TrayWindow window(model, dictionary);

    IconStandIn icon;
    icon.setWindowFlags(Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus);
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    icon.setGeometry(area.right() - 300, area.bottom() - 40, 24, 24);
    QElapsedTimer clock;
    qint64 paintedAt = -1;
    icon.pressed = [&] { window.toggle(icon.geometry()); };
    QObject::connect(&window, &TrayWindow::painted, [&] { paintedAt = clock.nsecsElapsed(); });
    icon.show();
    pumpUntil([&] { return icon.windowHandle() && icon.windowHandle()->isExposed(); }, 5);

    Display* display = XOpenDisplay(nullptr);
    const QPoint at = icon.geometry().center();
    int idleTimers = 0;
    for (auto _ : state) {
        window.hide();
        pumpUntil([] { return false; }, 0.3); // past the closing-click guard
        paintedAt = -1;
        XTestFakeMotionEvent(display, -1, at.x(), at.y(), CurrentTime);
        XSync(display, False);
        clock.start();
        XTestFakeButtonEvent(display, 1, True, CurrentTime);
        XTestFakeButtonEvent(display, 1, False, CurrentTime);
        XSync(display, False);
        if (!pumpUntil([&] { return paintedAt >= 0; }, 5)) {
            state.SkipWithError("the window never painted");
            break;
        }
        state.SetIterationTime(static_cast<double>(paintedAt) / 1e9);
        idleTimers = std::max(idleTimers, activeTimers(&window));
    }
    window.hide();
    XCloseDisplay(display);
    state.counters["timersWhileOpen"] = idleTimers;
}
BENCHMARK(BM_ClickToFirstPaint)->UseManualTime()->Iterations(1)->Repetitions(20)->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);

} // namespace
} // namespace sayloft

int main(int argc, char** argv)
{
    return sayloft::runQtBenchmarks<QApplication>(argc, argv);
}
