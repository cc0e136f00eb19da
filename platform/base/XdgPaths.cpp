#include "platform/base/XdgPaths.h"

#include <QDir>

#include <cerrno>
#include <cstdlib>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace sayloft::xdg {
namespace {

QString absoluteEnv(const char* name)
{
    const char* value = std::getenv(name);
    if (value == nullptr || value[0] != '/')
        return {};
    QString path = QString::fromLocal8Bit(value);
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    return path;
}

QString home()
{
    if (QString h = absoluteEnv("HOME"); !h.isEmpty())
        return h;
    if (const passwd* pw = ::getpwuid(::getuid()); pw != nullptr && pw->pw_dir != nullptr)
        return QString::fromLocal8Bit(pw->pw_dir);
    return QStringLiteral("/");
}

QString orHome(const char* name, const char* fallback)
{
    if (QString v = absoluteEnv(name); !v.isEmpty())
        return v;
    return home() + QLatin1Char('/') + QLatin1String(fallback);
}

// A real folder (not a link) owned by this user; one open to others is closed first.
bool isPrivateFolder(const QString& path)
{
    const QByteArray native = QFile::encodeName(path);
    struct stat st {};
    if (::lstat(native.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid())
        return false;
    return (st.st_mode & 077) == 0 || ::chmod(native.constData(), 0700) == 0;
}

} // namespace

QString configHome() { return orHome("XDG_CONFIG_HOME", ".config"); }
QString dataHome() { return orHome("XDG_DATA_HOME", ".local/share"); }
QString cacheHome() { return orHome("XDG_CACHE_HOME", ".cache"); }

QString tempDir()
{
    if (QString v = absoluteEnv("TMPDIR"); !v.isEmpty())
        return v;
    return QStringLiteral("/tmp");
}

QString runtimeDir()
{
    if (QString v = absoluteEnv("XDG_RUNTIME_DIR"); !v.isEmpty())
        return v;
    // The temporary folder is shared with every user: a folder of that name that someone
    // else made (or a link to one) could let them take over our sockets, so it is used
    // only when it is ours and private, and a folder in our own cache serves otherwise.
    const QString shared = tempDir() + QStringLiteral("/sayloft-") + QString::number(::getuid());
    if (makePath(shared, 0700) && isPrivateFolder(shared))
        return shared;
    const QString own = cacheHome() + QStringLiteral("/sayloft-runtime");
    makePath(own, 0700);
    isPrivateFolder(own);
    return own;
}

QString applicationId() { return QStringLiteral("com.sayloft"); }
QString applicationSupport() { return dataHome() + QStringLiteral("/Sayloft"); }
QString caches() { return cacheHome() + QLatin1Char('/') + applicationId(); }
QString defaultsFile() { return configHome() + QStringLiteral("/sayloft/defaults.json"); }
QString autostartFile() { return configHome() + QStringLiteral("/autostart/sayloft.desktop"); }

bool makePath(const QString& path, unsigned mode)
{
    if (path.isEmpty())
        return false;
    const QByteArray native = QFile::encodeName(QDir::cleanPath(path));
    // Parents get the usual 0755 less the umask; only the last folder is made private.
    for (qsizetype i = 1; i < native.size(); ++i) {
        if (native[i] != '/')
            continue;
        const QByteArray parent = native.left(i);
        if (::mkdir(parent.constData(), 0755) != 0 && errno != EEXIST)
            return false;
    }
    if (::mkdir(native.constData(), static_cast<mode_t>(mode)) != 0 && errno != EEXIST)
        return false;
    struct stat st {};
    return ::stat(native.constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

} // namespace sayloft::xdg
