#include "app/QuitInstall.h"

#include "services/UpdaterModel.h"

#include <QEventLoop>
#include <QTimer>

#include <memory>
#include <optional>

namespace sayloft::QuitInstall {

bool run(UpdaterModel& updates, const std::function<void()>& beforeWaiting)
{
    if (!updates.hasPendingUpdate())
        return false;
    if (beforeWaiting)
        beforeWaiting();
    auto loop = std::make_shared<QEventLoop>();
    auto outcome = std::make_shared<std::optional<bool>>();
    updates.installOnQuit([loop, outcome](bool installed) {
        *outcome = installed;
        loop->quit();
    });
    if (outcome->has_value())
        return **outcome;
    // The model's own limit ends the install; this one only guards against a limit that never fires.
    QTimer backstop;
    backstop.setSingleShot(true);
    QObject::connect(&backstop, &QTimer::timeout, loop.get(), &QEventLoop::quit);
    backstop.start(static_cast<int>((UpdaterModel::quitInstallLimitSeconds + 5) * 1000));
    loop->exec();
    return outcome->value_or(false);
}

} // namespace sayloft::QuitInstall
