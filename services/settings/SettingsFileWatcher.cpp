/*
 * Turns events on the settings file or its folder into one delayed callback. Each event renews the
 * watches and restarts the timer, and the callback runs when the timer ends.
 */
#include "services/settings/SettingsFileWatcher.h"

#include "platform/base/XdgPaths.h"

#include <QFileInfo>

namespace sayloft {

SettingsFileWatcher::SettingsFileWatcher(QString filePath, std::function<void()> changed, QObject* parent)
    : QObject(parent), filePath_(std::move(filePath)), changed_(std::move(changed))
{
    settle_.setSingleShot(true);
    settle_.setInterval(settleMilliseconds);
    connect(&settle_, &QTimer::timeout, this, [this] {
        rewatch();
        if (changed_)
            changed_();
    });
    // Restarting moves the deadline: events at 0, 60 and 120 ms lead to one call at about 220 ms.
    auto poke = [this] {
        rewatch();
        settle_.start();
    };
    connect(&watcher_, &QFileSystemWatcher::fileChanged, this, poke);
    connect(&watcher_, &QFileSystemWatcher::directoryChanged, this, poke);
    // The folder may not exist before the first setting is written.
    xdg::makePath(QFileInfo(filePath_).absolutePath(), 0700);
    rewatch();
}

void SettingsFileWatcher::rewatch()
{
    const QString folder = QFileInfo(filePath_).absolutePath();
    if (!watcher_.directories().contains(folder))
        watcher_.addPath(folder);
    // A file that does not exist yet is skipped; the folder's watch reports its creation, and the
    // file is added then.
    if (!watcher_.files().contains(filePath_) && QFileInfo::exists(filePath_))
        watcher_.addPath(filePath_);
}

} // namespace sayloft
