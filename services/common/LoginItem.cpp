/*
 * Turns opening at login on or off by writing or deleting one autostart entry, and works out the
 * current state by reading that entry back. applyLoginItem asks status first and changes the disk
 * only when the state has to change; status takes the raw facts from readEntry and the program
 * path from parseExecLine. Writing runs the other way, from desktopEntry through execLine, which
 * quotes each argument and then escapes the whole line, so parseExecLine has to undo the two
 * layers in reverse order.
 */
#include "services/common/LoginItem.h"

#include "platform/base/IniText.h"
#include "platform/base/Log.h"
#include "platform/base/XdgPaths.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace sayloft::LoginItem {
namespace {

// Characters that make an argument need double quotes in an Exec value.
bool needsQuoting(const QString& argument)
{
    static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
    // An empty argument without quotes would vanish between two spaces, so it is written as a pair
    // of quotes.
    if (argument.isEmpty())
        return true;
    for (const QChar c : argument) {
        if (reserved.contains(c))
            return true;
    }
    return false;
}

// Inside the quotes a backslash goes before each double quote, backtick, dollar sign and
// backslash. For example, /opt/a$b becomes "/opt/a\$b" here, and escapeValue then doubles the
// backslash, giving "/opt/a\\$b" in the file.
QString quoteArgument(const QString& argument)
{
    QString quoted;
    if (needsQuoting(argument)) {
        quoted += QLatin1Char('"');
        for (const QChar c : argument) {
            if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
                quoted += QLatin1Char('\\');
            quoted += c;
        }
        quoted += QLatin1Char('"');
    } else {
        quoted = argument;
    }
    // A lone percent starts a field code in an Exec value, so /opt/100%/app is stored as
    // /opt/100%%/app, with or without quotes.
    quoted.replace(QLatin1Char('%'), QStringLiteral("%%"));
    return quoted;
}

// The string escapes of the entry format, applied after quoting.
QString escapeValue(const QString& text)
{
    QString out;
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '\\': out += QStringLiteral("\\\\"); break;
        case '\n': out += QStringLiteral("\\n"); break;
        case '\t': out += QStringLiteral("\\t"); break;
        case '\r': out += QStringLiteral("\\r"); break;
        default: out += c;
        }
    }
    return out;
}

// Undoes escapeValue, and also accepts \s for a space, which escapeValue never writes. A backslash
// at the very end or before any other character makes the whole value unreadable.
std::optional<QString> unescapeValue(const QString& text)
{
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != QLatin1Char('\\')) {
            out += text[i];
            continue;
        }
        if (++i == text.size())
            return std::nullopt;
        switch (text[i].unicode()) {
        case '\\': out += QLatin1Char('\\'); break;
        case 'n': out += QLatin1Char('\n'); break;
        case 't': out += QLatin1Char('\t'); break;
        case 'r': out += QLatin1Char('\r'); break;
        case 's': out += QLatin1Char(' '); break;
        default: return std::nullopt;
        }
    }
    return out;
}

struct EntryFacts {
    bool exists = false;
    bool switchedOff = false;
    QString exec;
};

EntryFacts readEntry(const QString& path)
{
    EntryFacts facts;
    // Opened without blocking: a fifo in the entry's place must not hold the launch. Anything
    // but a plain file is there but starts nothing (no Exec line).
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return facts;
    facts.exists = true;
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return facts;
    }
    QFile file;
    // Once this open succeeds the QFile owns the descriptor and closes it; until then each early
    // return has to close it by hand.
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return facts;
    }
    // A later Exec replaces an earlier one, while a single switch-off line is enough: no other
    // line clears the flag again.
    for (const auto& [key, value] : ini::groupEntries(QString::fromUtf8(file.readAll()), QStringLiteral("Desktop Entry"))) {
        if (key == QStringLiteral("Exec"))
            facts.exec = value;
        else if ((key == QStringLiteral("Hidden") && value == QStringLiteral("true"))
            || (key == QStringLiteral("X-GNOME-Autostart-enabled") && value == QStringLiteral("false")))
            facts.switchedOff = true;
    }
    return facts;
}

QString currentExecutable()
{
    if (QCoreApplication::instance() != nullptr)
        return QCoreApplication::applicationFilePath();
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
}

std::optional<Error> fail(bool wantOn, const QString& description)
{
    applog::error("login item apply failed wantOn=" + std::string(applog::boolText(wantOn)) + ": "
        + description.toStdString());
    return Error { description };
}

} // namespace

Target Target::standard()
{
    return { xdg::autostartFile(), currentExecutable() };
}

QString execLine(const QStringList& arguments)
{
    QStringList quoted;
    for (const QString& argument : arguments)
        quoted << quoteArgument(argument);
    return escapeValue(quoted.join(QLatin1Char(' ')));
}

// Undoes the string escapes first, then splits on spaces outside quotes. An empty value gives an
// empty list, while a bad escape or an unclosed quote gives none.
std::optional<QStringList> parseExecLine(const QString& value)
{
    const auto text = unescapeValue(value);
    if (!text)
        return std::nullopt;
    QStringList arguments;
    QString current;
    // Records that an argument has begun even if it has no characters yet, so "" yields an empty
    // argument and a run of spaces yields nothing.
    bool inArgument = false;
    bool inQuotes = false;
    for (qsizetype i = 0; i < text->size(); ++i) {
        const QChar c = (*text)[i];
        if (inQuotes) {
            if (c == QLatin1Char('\\') && i + 1 < text->size()) {
                current += (*text)[++i];
            } else if (c == QLatin1Char('"')) {
                inQuotes = false;
            } else {
                current += c;
            }
        } else if (c == QLatin1Char('"')) {
            inQuotes = true;
            inArgument = true;
        } else if (c == QLatin1Char(' ')) {
            if (inArgument)
                arguments << current;
            current.clear();
            inArgument = false;
        } else {
            current += c;
            inArgument = true;
        }
    }
    if (inQuotes)
        return std::nullopt;
    if (inArgument)
        arguments << current;
    // "%%" is a literal percent, inside quotes or not.
    for (QString& argument : arguments)
        argument.replace(QStringLiteral("%%"), QStringLiteral("%"));
    return arguments;
}

QString desktopEntry(const QString& executable)
{
    return QStringLiteral("[Desktop Entry]\n"
                          "Type=Application\n"
                          "Name=Sayloft\n"
                          "Comment=On-device dictation\n"
                          "Exec=%1\n"
                          "Terminal=false\n"
                          "X-GNOME-Autostart-enabled=true\n")
        .arg(execLine({ executable }));
}

Status status(const Target& target)
{
    const EntryFacts facts = readEntry(target.file);
    if (!facts.exists || facts.switchedOff)
        return Status::notRegistered;
    const auto arguments = parseExecLine(facts.exec);
    if (!arguments || arguments->isEmpty())
        return Status::notFound;
    const QFileInfo program(arguments->first());
    // A bare command name is not looked up on the path, so an entry must name its program by
    // absolute path to count as enabled.
    if (!program.isAbsolute() || !program.isFile() || !program.isExecutable())
        return Status::notFound;
    return Status::enabled;
}

std::optional<Error> applyLoginItem(bool wantOn)
{
    return applyLoginItem(wantOn, Target::standard());
}

std::optional<Error> applyLoginItem(bool wantOn, const Target& target)
{
    const Status current = status(target);
    if (wantOn) {
        if (current == Status::enabled || current == Status::requiresApproval)
            return std::nullopt;
        // Reached for a missing, switched-off or broken entry; the new text replaces the whole
        // file, so an earlier switch-off line goes too.
        if (!xdg::makePath(QFileInfo(target.file).absolutePath(), 0700))
            return fail(wantOn, QStringLiteral("cannot create the autostart folder"));
        QSaveFile file(target.file);
        if (!file.open(QIODevice::WriteOnly))
            return fail(wantOn, file.errorString());
        // The result of write needs no check here: QSaveFile remembers a write error and commit
        // then fails, leaving an earlier entry as it was.
        file.write(desktopEntry(target.executable).toUtf8());
        if (!file.commit())
            return fail(wantOn, file.errorString());
        return std::nullopt;
    }
    // No entry, or one switched off in the session settings: nothing starts at login.
    if (current == Status::notRegistered)
        return std::nullopt;
    // ENOENT means the entry went away after status read it, which is the result wanted.
    if (::unlink(QFile::encodeName(target.file).constData()) != 0 && errno != ENOENT)
        return fail(wantOn, QString::fromLocal8Bit(std::strerror(errno)));
    return std::nullopt;
}

} // namespace sayloft::LoginItem
