#include "platform/SettingsFile.h"

#include "platform/base/Log.h"
#include "platform/base/XdgPaths.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonParseError>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <map>
#include <mutex>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <utility>
#include <unistd.h>

namespace sayloft {
namespace {

const QString dataKey = QStringLiteral("$data");

// A file larger than this is not a settings file we wrote; it loads as empty.
constexpr off_t maxFileSize = 64 * 1024 * 1024;
// Another process holds the lock only for one read-modify-write; waiting longer than this
// means it is stuck, and the main thread must not wait on it.
constexpr auto lockPatience = std::chrono::seconds(2);

struct FileIdentity {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = -1;
    timespec modified {};

    bool operator==(const FileIdentity& other) const
    {
        return device == other.device && inode == other.inode && size == other.size
            && modified.tv_sec == other.modified.tv_sec && modified.tv_nsec == other.modified.tv_nsec;
    }
};

FileIdentity identityOf(const struct stat& st)
{
    return { st.st_dev, st.st_ino, st.st_size, st.st_mtim };
}

std::string errnoText(int error)
{
    return std::strerror(error);
}

// Reads the whole file. nullopt when it cannot be read (a missing file reads as empty).
std::optional<QByteArray> readFile(const QByteArray& path, FileIdentity& identity)
{
    // Never blocks: a fifo in the file's place is refused below instead of holding the caller.
    const int fd = ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        identity = {};
        if (errno == ENOENT)
            return QByteArray();
        return std::nullopt;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > maxFileSize) {
        ::close(fd);
        return std::nullopt;
    }
    identity = identityOf(st);
    QByteArray bytes;
    bytes.reserve(static_cast<qsizetype>(st.st_size));
    char buffer[16384];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            ::close(fd);
            return std::nullopt;
        }
        if (n == 0)
            break;
        bytes.append(buffer, n);
        if (bytes.size() > maxFileSize) {
            ::close(fd);
            return std::nullopt;
        }
    }
    ::close(fd);
    return bytes;
}

// The file's bytes as read: the object, and whether all of it read (a file with values that do
// not read gives the rest of them). nullopt when they hold no JSON object at all.
struct Parsed {
    QJsonObject object;
    bool whole = true;
};

std::optional<Parsed> parse(const QByteArray& bytes)
{
    if (bytes.trimmed().isEmpty())
        return Parsed {};
    QJsonParseError error {};
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error == QJsonParseError::NoError && document.isObject())
        return Parsed { document.object(), true };
    if (auto members = SettingsFile::readableMembers(bytes))
        return Parsed { std::move(*members), false };
    return std::nullopt;
}

bool writeAll(int fd, const QByteArray& bytes)
{
    const char* p = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, static_cast<size_t>(left));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        p += n;
        left -= n;
    }
    return true;
}

// Holds an exclusive flock on the sibling lock file for one read-modify-write.
class FileLock {
public:
    explicit FileLock(const QByteArray& path)
    {
        fd_ = ::open(path.constData(), O_CREAT | O_RDWR | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd_ < 0)
            return;
        const auto deadline = std::chrono::steady_clock::now() + lockPatience;
        for (;;) {
            if (::flock(fd_, LOCK_EX | LOCK_NB) == 0) {
                locked_ = true;
                return;
            }
            if (errno != EWOULDBLOCK && errno != EINTR)
                return;
            if (std::chrono::steady_clock::now() >= deadline)
                return;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
    ~FileLock()
    {
        if (fd_ >= 0) {
            if (locked_)
                ::flock(fd_, LOCK_UN);
            ::close(fd_);
        }
    }
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;
    bool locked() const { return locked_; }

private:
    int fd_ = -1;
    bool locked_ = false;
};

} // namespace

namespace {

// Where the JSON value starting at `at` ends (one past it), found by its structure alone:
// strings with their escapes, brackets nested to any depth, anything else up to the next
// comma or closing bracket. -1 when the text ends first.
qsizetype valueEnd(const QByteArray& text, qsizetype at)
{
    const qsizetype n = text.size();
    int depth = 0;
    bool inString = false;
    for (qsizetype i = at; i < n; ++i) {
        const char c = text[i];
        if (inString) {
            if (c == '\\')
                ++i;
            else if (c == '"') {
                inString = false;
                if (depth == 0)
                    return i + 1;
            }
            continue;
        }
        switch (c) {
        case '"': inString = true; break;
        case '{':
        case '[': ++depth; break;
        case '}':
        case ']':
            if (depth == 0)
                return i;
            if (--depth == 0)
                return i + 1;
            break;
        case ',':
            if (depth == 0)
                return i;
            break;
        default: break;
        }
    }
    return depth == 0 && !inString ? n : -1;
}

qsizetype skipSpace(const QByteArray& text, qsizetype at)
{
    while (at < text.size() && (text[at] == ' ' || text[at] == '\t' || text[at] == '\n' || text[at] == '\r'))
        ++at;
    return at;
}

// One JSON value read by itself; nothing when it does not read.
std::optional<QJsonValue> readValue(const QByteArray& text)
{
    QJsonParseError error {};
    const QJsonDocument document = QJsonDocument::fromJson("[" + text + "]", &error);
    if (error.error != QJsonParseError::NoError || !document.isArray() || document.array().size() != 1)
        return std::nullopt;
    return document.array().at(0);
}

} // namespace

std::optional<QJsonObject> SettingsFile::readableMembers(const QByteArray& bytes)
{
    qsizetype at = bytes.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    at = skipSpace(bytes, at);
    if (at >= bytes.size() || bytes[at] != '{')
        return std::nullopt;
    QJsonObject object;
    bool sawMember = false;
    at = skipSpace(bytes, at + 1);
    while (at < bytes.size() && bytes[at] == '"') {
        const qsizetype keyEnd = valueEnd(bytes, at);
        if (keyEnd < 0)
            break;
        qsizetype next = skipSpace(bytes, keyEnd);
        if (next >= bytes.size() || bytes[next] != ':')
            break;
        next = skipSpace(bytes, next + 1);
        const qsizetype end = valueEnd(bytes, next);
        if (end < 0 || end == next)
            break;
        sawMember = true;
        const auto key = readValue(bytes.mid(at, keyEnd - at));
        const auto value = readValue(bytes.mid(next, end - next).trimmed());
        // A member that does not read stays only in the file kept aside.
        if (key && key->isString() && value)
            object.insert(key->toString(), *value);
        at = skipSpace(bytes, end);
        if (at < bytes.size() && bytes[at] == ',')
            at = skipSpace(bytes, at + 1);
        else if (at >= bytes.size() || bytes[at] != '"') // a lost comma alone does not end the reading
            break;
    }
    // Text that never got as far as one member is not a settings object.
    if (!sawMember && !(at < bytes.size() && bytes[at] == '}'))
        return std::nullopt;
    return object;
}

struct SettingsFile::Cache {
    std::mutex mutex;
    bool valid = false;
    FileIdentity identity;
    QJsonObject object;
    // What this instance last read whole or wrote: the values it holds, should the file go bad.
    std::optional<QJsonObject> lastGood;
    // Where a restore from `lastGood` kept the unreadable file, until restoreIfUnreadable tells.
    std::optional<QString> restoredKeptAt;
};

namespace {

// The contents to go on with when the file no longer reads whole: the last good ones, plus any
// key they lack that still reads in the file.
QJsonObject restored(const QJsonObject& lastGood, const std::optional<Parsed>& parsed)
{
    QJsonObject object = lastGood;
    if (parsed) {
        for (auto it = parsed->object.begin(); it != parsed->object.end(); ++it) {
            if (!object.contains(it.key()))
                object.insert(it.key(), it.value());
        }
    }
    return object;
}

// Whether a reading gave contents to go on with: they read whole, and they are not an empty
// file in place of contents held (a program writing over the file empties it first).
bool readsWhole(const std::optional<Parsed>& parsed, const QByteArray& bytes, const FileIdentity& identity,
    const std::optional<QJsonObject>& lastGood)
{
    if (!parsed || !parsed->whole)
        return false;
    const bool emptyInPlace = identity.size >= 0 && bytes.trimmed().isEmpty();
    return !(emptyInPlace && lastGood && !lastGood->isEmpty());
}

} // namespace

SettingsFile& SettingsFile::standard()
{
    static std::mutex mutex;
    static std::map<QString, std::unique_ptr<SettingsFile>> domains;
    const QString path = xdg::defaultsFile();
    std::lock_guard lock(mutex);
    auto& slot = domains[path];
    if (!slot)
        slot = std::make_unique<SettingsFile>(path);
    return *slot;
}

SettingsFile::SettingsFile(QString filePath) : path_(std::move(filePath)), cache_(std::make_shared<Cache>()) {}

QJsonObject SettingsFile::load() const
{
    const QByteArray native = QFile::encodeName(path_);
    std::lock_guard lock(cache_->mutex);
    struct stat st {};
    const bool exists = ::stat(native.constData(), &st) == 0;
    if (cache_->valid && exists && identityOf(st) == cache_->identity)
        return cache_->object;
    if (!exists) {
        cache_->valid = false;
        return {};
    }
    FileIdentity identity;
    const auto bytes = readFile(native, identity);
    const auto parsed = bytes ? parse(*bytes) : std::nullopt;
    if (bytes && readsWhole(parsed, *bytes, identity, cache_->lastGood)) {
        cache_->valid = true;
        cache_->identity = identity;
        cache_->object = parsed->object;
        cache_->lastGood = parsed->object;
        return parsed->object;
    }
    cache_->valid = false;
    // Gone bad under us: this instance goes on with the values it had.
    if (cache_->lastGood)
        return restored(*cache_->lastGood, parsed);
    return parsed ? parsed->object : QJsonObject();
}

void SettingsFile::update(const QString& key, const std::optional<QJsonValue>& value)
{
    rewrite("key=" + key.toStdString(), [&](QJsonObject& object, bool) {
        if (value)
            object.insert(key, *value);
        else
            object.remove(key);
        return true;
    });
}

std::optional<QString> SettingsFile::restoreIfUnreadable()
{
    bool held = false;
    {
        std::lock_guard lock(cache_->mutex);
        held = cache_->lastGood.has_value();
    }
    if (held)
        rewrite("restore", [](QJsonObject&, bool unreadable) { return unreadable; });
    std::lock_guard lock(cache_->mutex);
    return std::exchange(cache_->restoredKeptAt, std::nullopt);
}

void SettingsFile::rewrite(const std::string& what, const std::function<bool(QJsonObject&, bool unreadable)>& change)
{
    const QFileInfo info(path_);
    if (!xdg::makePath(info.absolutePath(), 0700)) {
        applog::error("defaults write failed " + what + ": cannot create folder");
        return;
    }
    const QByteArray native = QFile::encodeName(path_);
    std::lock_guard threadLock(cache_->mutex);
    FileLock fileLock(native + ".lock");
    if (!fileLock.locked()) {
        applog::error("defaults write failed " + what + ": settings file is locked");
        return;
    }

    // Start from what is on disk now, so keys written by other processes survive.
    FileIdentity identity;
    const auto bytes = readFile(native, identity);
    if (!bytes) {
        // Not readable now (an I/O error, not a file, far too large): leave it as it is.
        applog::error("defaults write failed " + what + ": settings file cannot be read");
        return;
    }
    const std::optional<Parsed> parsed = parse(*bytes);
    const bool unreadable = !readsWhole(parsed, *bytes, identity, cache_->lastGood);
    QJsonObject object = parsed ? parsed->object : QJsonObject();
    if (!change(object, unreadable))
        return;
    if (unreadable) {
        // Keep the unreadable file aside instead of silently replacing it. When this instance
        // has held good contents, they are the values to go on with (the file went bad while
        // we ran); otherwise every value that still reads carries on.
        const QByteArray aside = native + QFile::encodeName(unreadableSuffix());
        if (::rename(native.constData(), aside.constData()) != 0 && errno != ENOENT) {
            applog::error("defaults write failed " + what + ": unreadable file cannot be moved aside");
            return;
        }
        if (cache_->lastGood) {
            object = restored(*cache_->lastGood, parsed);
            change(object, unreadable);
            cache_->restoredKeptAt = QFile::decodeName(aside);
            applog::error("defaults file unreadable; written back from the values held (" + std::to_string(object.size())
                + "), the file moved aside to " + aside.toStdString());
        } else {
            applog::error(std::string(parsed ? "defaults file partly unreadable; kept " + std::to_string(object.size())
                                                     + " readable values, the file moved aside to "
                                             : "defaults file unreadable; moved aside to ")
                + aside.toStdString());
        }
    }

    const QByteArray text = QJsonDocument(object).toJson(QJsonDocument::Indented);
    QByteArray temp = native + ".XXXXXX";
    const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) {
        applog::error("defaults write failed " + what + ": " + errnoText(errno));
        return;
    }
    const bool written = ::fchmod(fd, 0600) == 0 && writeAll(fd, text) && ::fsync(fd) == 0;
    const int writeError = errno;
    struct stat st {};
    const bool stated = written && ::fstat(fd, &st) == 0;
    if (::close(fd) != 0 || !written || !stated || ::rename(temp.constData(), native.constData()) != 0) {
        const int error = written ? errno : writeError;
        ::unlink(temp.constData());
        applog::error("defaults write failed " + what + ": " + errnoText(error));
        cache_->valid = false;
        return;
    }
    cache_->valid = true;
    cache_->identity = identityOf(st);
    cache_->object = object;
    cache_->lastGood = object;
}

bool SettingsFile::contains(const QString& key) const
{
    return load().contains(key);
}

QStringList SettingsFile::keys() const
{
    return load().keys();
}

std::optional<bool> SettingsFile::boolValue(const QString& key) const
{
    const QJsonValue v = load().value(key);
    if (!v.isBool())
        return std::nullopt;
    return v.toBool();
}

std::optional<int64_t> SettingsFile::integerValue(const QString& key) const
{
    const QJsonValue v = load().value(key);
    if (!v.isDouble())
        return std::nullopt;
    // toInteger gives the fallback for a number that is not an exact 64-bit integer:
    // two different fallbacks tell that case apart from a stored 0 or 1.
    const qint64 a = v.toInteger(0);
    const qint64 b = v.toInteger(1);
    if (a != b)
        return std::nullopt;
    return a;
}

std::optional<double> SettingsFile::doubleValue(const QString& key) const
{
    const QJsonValue v = load().value(key);
    if (!v.isDouble())
        return std::nullopt;
    return v.toDouble();
}

std::optional<QString> SettingsFile::stringValue(const QString& key) const
{
    const QJsonValue v = load().value(key);
    if (!v.isString())
        return std::nullopt;
    return v.toString();
}

std::optional<QJsonArray> SettingsFile::arrayValue(const QString& key) const
{
    const QJsonValue v = load().value(key);
    if (!v.isArray())
        return std::nullopt;
    return v.toArray();
}

std::optional<QByteArray> SettingsFile::dataValue(const QString& key) const
{
    const QJsonValue v = load().value(key);
    if (!v.isObject())
        return std::nullopt;
    const QJsonObject wrapper = v.toObject();
    if (wrapper.size() != 1 || !wrapper.value(dataKey).isString())
        return std::nullopt;
    const auto decoded = QByteArray::fromBase64Encoding(wrapper.value(dataKey).toString().toLatin1(),
        QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    return *decoded;
}

std::optional<QByteArray> SettingsFile::jsonText(const QString& key) const
{
    const QJsonObject all = load();
    if (!all.contains(key))
        return std::nullopt;
    const QJsonValue v = all.value(key);
    if (v.isObject())
        return QJsonDocument(v.toObject()).toJson(QJsonDocument::Compact);
    if (v.isArray())
        return QJsonDocument(v.toArray()).toJson(QJsonDocument::Compact);
    // A document holds only objects and arrays: write the scalar as a one-element list, unwrapped.
    const QByteArray listed = QJsonDocument(QJsonArray { v }).toJson(QJsonDocument::Compact);
    return listed.mid(1, listed.size() - 2);
}

void SettingsFile::setBool(const QString& key, bool value) { update(key, QJsonValue(value)); }
void SettingsFile::setInteger(const QString& key, int64_t value) { update(key, QJsonValue(static_cast<qint64>(value))); }

void SettingsFile::setDouble(const QString& key, double value)
{
    if (!std::isfinite(value)) {
        applog::error("defaults write skipped key=" + key.toStdString() + ": value is not finite");
        return;
    }
    update(key, QJsonValue(value));
}

void SettingsFile::setString(const QString& key, const QString& value) { update(key, QJsonValue(value)); }
void SettingsFile::setArray(const QString& key, const QJsonArray& value) { update(key, QJsonValue(value)); }

void SettingsFile::setData(const QString& key, const QByteArray& value)
{
    update(key, QJsonValue(QJsonObject { { dataKey, QString::fromLatin1(value.toBase64()) } }));
}

void SettingsFile::remove(const QString& key) { update(key, std::nullopt); }

} // namespace sayloft
