#include "app/QuitInstall.h"

#include <QEventLoop>
#include <QTimer>

#include <memory>
#include <optional>

namespace sayloft::QuitInstall {

UpdaterModel::QuitOutcome run(UpdaterModel& updates, const std::function<void()>& beforeWaiting)
{
    using Outcome = UpdaterModel::QuitOutcome;
    if (!updates.quitHasWork()) {
        // Logged and left offered (or nothing pending): answered at once.
        Outcome outcome = Outcome::nothingPending;
        updates.installOnQuit([&outcome](Outcome o) { outcome = o; });
        return outcome;
    }
    if (beforeWaiting)
        beforeWaiting();
    auto loop = std::make_shared<QEventLoop>();
    auto outcome = std::make_shared<std::optional<Outcome>>();
    updates.installOnQuit([loop, outcome](Outcome o) {
        *outcome = o;
        loop->quit();
    });
    if (outcome->has_value())
        return **outcome;
    // The model's own limits end the step; this one only guards against a limit that never fires.
    QTimer backstop;
    backstop.setSingleShot(true);
    QObject::connect(&backstop, &QTimer::timeout, loop.get(), &QEventLoop::quit);
    backstop.start(static_cast<int>((UpdaterModel::quitInstallLimitSeconds + 5) * 1000));
    loop->exec();
    return outcome->value_or(Outcome::leftPending);
}

} // namespace sayloft::QuitInstall
