#include "app/InstalledPackage.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

namespace sayloft::InstalledPackage {

QString executable()
{
    return QStringLiteral(SAYLOFT_INSTALL_PREFIX "/bin/sayloft");
}

bool runningFromPackage()
{
    // /proc/self/exe names the file this process was started from; after an upgrade replaced it
    // the link ends in " (deleted)", which still means the package's file.
    QString running = QFile::symLinkTarget(QStringLiteral("/proc/self/exe"));
    if (running.endsWith(QStringLiteral(" (deleted)")))
        running.chop(10);
    if (running.isEmpty() && QCoreApplication::instance())
        running = QCoreApplication::applicationFilePath();
    const QString installed = QFileInfo(executable()).canonicalFilePath();
    return !installed.isEmpty() && running == installed
        && QFile::exists(QStringLiteral("/var/lib/dpkg/info/") + packageName + QStringLiteral(".list"));
}

} // namespace sayloft::InstalledPackage
