#pragma once
// Follows the settings file for changes made by other processes. Writers replace the file by
// renaming a new one over it, which ends a watch on the file itself, so the folder is watched
// too and the file's watch is renewed after each change. Bursts of events are folded into one
// call of `changed`, a short moment after the last. Main thread only.
#include <QFileSystemWatcher>
#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>

namespace sayloft {

class SettingsFileWatcher : public QObject {
    Q_OBJECT
public:
    static constexpr int settleMilliseconds = 100;

    SettingsFileWatcher(QString filePath, std::function<void()> changed, QObject* parent = nullptr);

private:
    void rewatch();

    QString filePath_;
    std::function<void()> changed_;
    QFileSystemWatcher watcher_;
    QTimer settle_;
};

} // namespace sayloft
