#pragma once
// A desktop with no application for links, files or mail, whatever this machine has installed:
// for the test's process and every program it starts, xdg-open and xdg-email find no handler
// and say so (exit status 3, or GNOME's gio "Operation not supported"), as on a desktop without
// a browser or a mail application. A handler a test registers in its own XDG_DATA_HOME and
// XDG_CONFIG_HOME (TempHome's) is still found.
//
// What the hand-offs consult, and what this puts in its place: the desktop entries and default
// lists of the system's data and config folders (XDG_DATA_DIRS, XDG_CONFIG_DIRS: mirrors of
// them, entry by entry, without `applications/` and `mimeapps.list`, so icons, MIME types and
// GSettings schemas stay), $BROWSER (unset, xdg-utils try x-www-browser, firefox, chromium …:
// here `false`), $MAILER (unset), run-mailcap's mailcap files (MAILCAPS: one empty file) and
// the home folder (HOME: a folder of its own, empty). Put back when this goes.
//
// Nothing a test opens outlives it: while this lives, the process adopts its orphaned
// descendants (a browser a hand-off started, whose opener has ended), and when it goes, every
// child of the process started since is killed and reaped, so none keeps ctest's output open.
// Declare it before whatever starts processes the test ends itself. Test thread.
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <signal.h>
#include <sys/prctl.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

namespace sayloft::desktoptest {

class HandlerlessDesktop {
public:
    HandlerlessDesktop()
    {
        const QString root = dir_.path();
        set("XDG_DATA_DIRS", mirror(variable("XDG_DATA_DIRS", "/usr/local/share:/usr/share"), root + "/data-dirs", { "applications" }));
        set("XDG_CONFIG_DIRS", mirror(variable("XDG_CONFIG_DIRS", "/etc/xdg"), root + "/config-dirs", { "mimeapps.list", "*-mimeapps.list" }));
        QDir().mkpath(home());
        set("HOME", home());
        set("BROWSER", "false");
        set("MAILER", std::nullopt);
        QFile mailcap(root + "/mailcap");
        mailcap.open(QIODevice::WriteOnly);
        set("MAILCAPS", mailcap.fileName());

        ::prctl(PR_GET_CHILD_SUBREAPER, &wasSubreaper_);
        ::prctl(PR_SET_CHILD_SUBREAPER, 1);
        childrenBefore_ = children();
    }

    ~HandlerlessDesktop()
    {
        endLeftovers();
        ::prctl(PR_SET_CHILD_SUBREAPER, wasSubreaper_);
        for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
            if (it->second)
                ::setenv(it->first.c_str(), it->second->c_str(), 1);
            else
                ::unsetenv(it->first.c_str());
        }
    }

    HandlerlessDesktop(const HandlerlessDesktop&) = delete;
    HandlerlessDesktop& operator=(const HandlerlessDesktop&) = delete;

    bool ok() const { return dir_.isValid(); }
    // $HOME meanwhile: empty at first; what a save dialog suggests by default lands here.
    QString home() const { return dir_.path() + "/home"; }

private:
    static QString variable(const char* name, const char* fallback)
    {
        const char* value = std::getenv(name);
        return value && *value ? QString::fromLocal8Bit(value) : QString::fromLatin1(fallback);
    }

    void set(const char* name, const std::optional<QString>& value)
    {
        const char* old = std::getenv(name);
        saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
        if (value)
            ::setenv(name, value->toLocal8Bit().constData(), 1);
        else
            ::unsetenv(name);
    }

    // Each folder of the search path as a folder of links to its entries, but those named in
    // `left`; the path of the mirrors, in the same order.
    static QString mirror(const QString& path, const QString& into, const QStringList& left)
    {
        QStringList mirrors;
        const QStringList folders = path.split(':', Qt::SkipEmptyParts);
        for (qsizetype i = 0; i < folders.size(); ++i) {
            const QDir folder(folders[i]);
            const QString copy = into + "/" + QString::number(i);
            QDir().mkpath(copy);
            mirrors << copy;
            const QStringList kept = folder.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
            const QStringList dropped = folder.entryList(left, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
            for (const QString& entry : kept) {
                if (!dropped.contains(entry))
                    QFile::link(folder.filePath(entry), copy + "/" + entry);
            }
        }
        return mirrors.join(':');
    }

    // The process's children now, by /proc's parent ids.
    static std::set<pid_t> children()
    {
        std::set<pid_t> found;
        const pid_t self = ::getpid();
        for (const QString& entry : QDir("/proc").entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            bool number = false;
            const pid_t pid = entry.toInt(&number);
            if (!number)
                continue;
            QFile stat("/proc/" + entry + "/stat");
            if (!stat.open(QIODevice::ReadOnly))
                continue;
            // "pid (name) state ppid ...": the name may hold spaces and parentheses.
            const QByteArray line = stat.readAll();
            const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
            if (fields.size() > 1 && fields[1].toInt() == self)
                found.insert(pid);
        }
        return found;
    }

    // Kills and reaps the children started since; their own children, adopted as each dies,
    // in the rounds after.
    void endLeftovers()
    {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (std::chrono::steady_clock::now() < until) {
            std::vector<pid_t> left;
            for (pid_t pid : children()) {
                if (!childrenBefore_.contains(pid))
                    left.push_back(pid);
            }
            if (left.empty())
                return;
            for (pid_t pid : left)
                ::kill(pid, SIGKILL);
            for (pid_t pid : left) {
                while (::waitpid(pid, nullptr, WNOHANG) == 0 && std::chrono::steady_clock::now() < until)
                    std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
        }
    }

    QTemporaryDir dir_;
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
    int wasSubreaper_ = 0;
    std::set<pid_t> childrenBefore_;
};

} // namespace sayloft::desktoptest
