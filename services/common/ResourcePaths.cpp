/*
 * Looks a name up in a fixed order of folders and returns the first existing match as a cleaned
 * path.
 */
#include "services/common/ResourcePaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace sayloft {

QString resourcePath(const QString& name)
{
    QStringList folders;
    // applicationDirPath needs the application object, so without one only the compiled-in folders
    // are searched.
    if (QCoreApplication::instance())
        folders << QCoreApplication::applicationDirPath() + QStringLiteral("/../share/sayloft");
    folders << QStringLiteral(SAYLOFT_RESOURCE_DIR) << QStringLiteral(SAYLOFT_SOURCE_RESOURCE_DIR);
    for (const QString& folder : folders) {
        const QString candidate = QDir(folder).filePath(name);
        if (QFileInfo::exists(candidate))
            return QDir::cleanPath(candidate);
    }
    return {};
}

} // namespace sayloft
