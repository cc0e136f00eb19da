/*
 * Keeps private copies of recordings for a limited time. Each lease is a folder under one root,
 * named by an upper-case UUID and holding a JSON record with its expiry next to the recording. The
 * folders themselves are the list of leases: every operation reads them again, and a folder that
 * fails the checks is not treated as a lease. makeLease sweeps first, then copies the source in;
 * releaseLease removes one folder. Both finish in scheduleCleanup, which sets a single timer for
 * the earliest expiry, and that timer runs sweepExpired, which schedules the next.
 */
#include "feedback/FeedbackAttachmentStore.h"

#include "platform/base/JsonDate.h"
#include "platform/base/XdgPaths.h"

#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUuid>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <linux/openat2.h>
#include <string>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <vector>

namespace sayloft {

namespace {

using StoreError = FeedbackAttachmentStore::StoreError;
using Kind = StoreError::Kind;

const char* const recordName = "lease.json";
const char* const recordingName = "Recording.wav";

// A refusal because of a path, type, owner, mode, size or content. No system call failed, so the
// code is 0.
StoreError unsafe() { return { Kind::unsafePath, 0 }; }
StoreError systemError(int code) { return { Kind::system, code }; }

// A descriptor closed when it goes.
class Fd {
public:
    Fd() = default;
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd() { reset(); }
    // The source is left at -1, so the descriptor is closed once, by its new owner.
    Fd(Fd&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
    Fd& operator=(Fd&& other) noexcept
    {
        if (this != &other) {
            reset();
            fd_ = other.fd_;
            other.fd_ = -1;
        }
        return *this;
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }
    // Gives up the descriptor without closing it. writeNew uses this to call close itself and see
    // the result.
    int release()
    {
        const int fd = fd_;
        fd_ = -1;
        return fd;
    }
    void reset()
    {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = -1;
    }

private:
    int fd_ = -1;
};

// An error from opening without following links: a link in the way is a refusal, not a fault.
StoreError openError(int code) { return code == ELOOP || code == ENOTDIR ? unsafe() : systemError(code); }

// QUuid also parses lower case and braces, so the name is compared with its own upper-case
// rewrite. Each id thus has one accepted folder name, and "..", or a name containing a slash,
// cannot pass.
bool canonicalLeaseName(const std::string& name)
{
    const QUuid id = QUuid::fromString(QString::fromStdString(name));
    return !id.isNull() && id.toString(QUuid::WithoutBraces).toUpper().toStdString() == name;
}

// The path walk: absolute, no "." or ".." parts, and no symbolic link on the path itself or
// any folder above it. An item that does not exist yet is passed over.
std::optional<StoreError> validatePath(const std::string& path)
{
    if (path.empty() || path.front() != '/')
        return unsafe();
    std::string current = path;
    // With a trailing slash lstat would follow a link and report its target, so slashes are
    // stripped here and after each step up.
    while (current.size() > 1 && current.back() == '/')
        current.pop_back();
    // Walks from the item up to the root: "/a/b/" checks "/a/b", then "/a", and stops at "/".
    while (current != "/") {
        const size_t slash = current.rfind('/');
        const std::string part = current.substr(slash + 1);
        if (part == "." || part == "..")
            return unsafe();
        struct stat st {};
        if (::lstat(current.c_str(), &st) == 0 && S_ISLNK(st.st_mode))
            return unsafe();
        current = slash == 0 ? std::string("/") : current.substr(0, slash);
        while (current.size() > 1 && current.back() == '/')
            current.pop_back();
    }
    return std::nullopt;
}

// Owner and mode of a folder we hold open.
std::optional<StoreError> checkDirectory(int fd)
{
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        return systemError(errno);
    // The mask includes the setuid, setgid and sticky bits, so 02700 is refused just as 0755 is.
    if (!S_ISDIR(st.st_mode) || st.st_uid != ::getuid() || (st.st_mode & 07777) != 0700)
        return unsafe();
    return std::nullopt;
}

// Opens a folder below `dirfd` without following a link, then checks it.
std::optional<StoreError> openDirectory(int dirfd, const std::string& name, Fd& out)
{
    const int fd = ::openat(dirfd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return openError(errno);
    // Handed over before the check, so the caller's Fd closes the folder even when the check
    // refuses it.
    out = Fd(fd);
    return checkDirectory(fd);
}

// Opens a file below `dirfd` without following a link and checks type, owner, size and mode.
std::optional<StoreError> openFile(int dirfd, const std::string& name, std::optional<mode_t> mode, int64_t minSize,
    int64_t maxSize, Fd& out, int64_t* size = nullptr)
{
    // O_NONBLOCK keeps the open from waiting for a writer if the name is a FIFO; the type check
    // below then refuses it.
    const int fd = ::openat(dirfd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return openError(errno);
    out = Fd(fd);
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        return systemError(errno);
    const int64_t bytes = st.st_size;
    if (!S_ISREG(st.st_mode) || st.st_uid != ::getuid() || bytes < minSize || bytes > maxSize)
        return unsafe();
    // A mode is compared only when the caller gives one: lease.json must be exactly 0600, while
    // recordings and source files may have other modes.
    if (mode && (st.st_mode & 07777) != *mode)
        return unsafe();
    if (size)
        *size = bytes;
    return std::nullopt;
}

std::optional<StoreError> listEntries(int dirfd, std::vector<std::string>& out)
{
    // closedir also closes the descriptor it was given, so the listing works on a duplicate and
    // dirfd stays open for the caller. The two share one read position, hence the rewind before
    // reading.
    const int copy = ::dup(dirfd);
    if (copy < 0)
        return systemError(errno);
    DIR* dir = ::fdopendir(copy);
    if (!dir) {
        const int code = errno;
        ::close(copy);
        return systemError(code);
    }
    ::rewinddir(dir);
    out.clear();
    // readdir returns null both at the end and on failure; only errno tells them apart, so it is
    // cleared first.
    errno = 0;
    while (dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..")
            out.push_back(name);
    }
    // Saved before closedir can change it.
    const int code = errno;
    ::closedir(dir);
    return code != 0 ? std::optional<StoreError>(systemError(code)) : std::nullopt;
}

// The limit is checked again while reading, because the file may have grown since openFile
// measured it.
std::optional<StoreError> readAll(int fd, int64_t limit, QByteArray& out)
{
    out.clear();
    char chunk[65536];
    for (;;) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return systemError(errno);
        if (n == 0)
            return std::nullopt;
        out.append(chunk, n);
        if (out.size() > limit)
            return unsafe();
    }
}

// Creates `name` below `dirfd` (it must not exist), 0600, and writes `bytes` whole.
std::optional<StoreError> writeNew(int dirfd, const char* name, const QByteArray& bytes)
{
    const int raw = ::openat(dirfd, name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (raw < 0)
        return openError(errno);
    Fd fd(raw);
    // The umask can take bits away from the mode given to openat. This sets exactly 0600, which
    // read() later demands of the record.
    if (::fchmod(fd.get(), 0600) != 0)
        return systemError(errno);
    qsizetype done = 0;
    while (done < bytes.size()) {
        // A write may take only part of the bytes, so the loop goes on from where the last one
        // stopped.
        const ssize_t n = ::write(fd.get(), bytes.constData() + done, static_cast<size_t>(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return systemError(errno);
        done += n;
    }
    // A full disk can show only at close.
    if (::close(fd.release()) != 0)
        return systemError(errno);
    return std::nullopt;
}

// Opens the lease root without following a link anywhere on its path (openat2 where the
// kernel has it; the path walk has checked every folder above in any case).
std::optional<StoreError> openRoot(const std::string& root, Fd& out)
{
    if (auto error = validatePath(root))
        return error;
    open_how how {};
    how.flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW;
    // O_NOFOLLOW covers only the last part of the path; this refuses a link in any part.
    how.resolve = RESOLVE_NO_SYMLINKS;
    long fd = ::syscall(SYS_openat2, AT_FDCWD, root.c_str(), &how, sizeof how);
    // Only a kernel without openat2 leads to the plain open; any other failure is returned.
    if (fd < 0 && errno == ENOSYS)
        fd = ::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return openError(errno);
    out = Fd(static_cast<int>(fd));
    return checkDirectory(out.get());
}

// Must give the spelling that canonicalLeaseName accepts, or a new lease would be refused when
// read back.
QString canonicalText(const QUuid& id) { return id.toString(QUuid::WithoutBraces).toUpper(); }

} // namespace

namespace {

// The checks on one lease folder, below the root's open descriptor.
struct LeaseFolder {
    struct Read {
        double createdAt = 0;
        double expiresAt = 0;
    };

    // Decides whether a folder is a valid lease: name, owner, modes, contents and record must all
    // pass. `out` is assigned only at the end, so a refusal leaves it untouched.
    static std::optional<StoreError> read(int rootfd, const std::string& name, Read& out)
    {
        if (!canonicalLeaseName(name))
            return unsafe();
        Fd dir;
        if (auto error = openDirectory(rootfd, name, dir))
            return error;
        std::vector<std::string> entries;
        if (auto error = listEntries(dir.get(), entries))
            return error;
        bool hasRecord = false, hasRecording = false;
        for (const auto& entry : entries) {
            if (entry == recordName)
                hasRecord = true;
            else if (entry == recordingName)
                hasRecording = true;
            else
                return unsafe();
        }
        // The record is required but the recording is not. A folder whose writing stopped between
        // the two files can therefore still be read, expire and be removed.
        if (!hasRecord)
            return unsafe();
        if (hasRecording) {
            Fd recording;
            if (auto error = openFile(dir.get(), recordingName, std::nullopt, 0, FeedbackAttachmentStore::maxRecordingBytes, recording))
                return error;
        }
        Fd record;
        if (auto error = openFile(dir.get(), recordName, mode_t { 0600 }, 1, FeedbackAttachmentStore::maxRecordBytes, record))
            return error;
        QByteArray bytes;
        if (auto error = readAll(record.get(), FeedbackAttachmentStore::maxRecordBytes, bytes))
            return error;
        QJsonParseError parse {};
        const QJsonDocument document = QJsonDocument::fromJson(bytes, &parse);
        if (parse.error != QJsonParseError::NoError || !document.isObject())
            return unsafe();
        const QJsonObject object = document.object();
        const QJsonValue version = object.value("version");
        const QJsonValue created = object.value("createdAt");
        const QJsonValue expires = object.value("expiresAt");
        if (!version.isDouble() || version.toDouble() != 1.0 || !created.isDouble() || !expires.isDouble()
            || !object.value("id").isString())
            return unsafe();
        const QUuid id = QUuid::fromString(object.value("id").toString());
        // The record must belong to this folder. Ids are compared as values, so the spelling
        // inside the JSON may differ from the folder name.
        if (id.isNull() || id != QUuid::fromString(QString::fromStdString(name)))
            return unsafe();
        // A lifetime of exactly maxLifetime passes; zero, negative or infinite ones do not.
        const double lifetime = expires.toDouble() - created.toDouble();
        if (!std::isfinite(lifetime) || !(lifetime > 0) || lifetime > FeedbackAttachmentStore::maxLifetime)
            return unsafe();
        out = { jsondate::fromStored(created.toDouble()), jsondate::fromStored(expires.toDouble()) };
        return std::nullopt;
    }

    // Works in two passes: every entry is checked before any is deleted, so one unexpected entry
    // leaves the folder whole. requireRecord is false only for a folder makeLease has just begun,
    // which may have no record yet.
    static std::optional<StoreError> remove(int rootfd, const std::string& name, bool requireRecord)
    {
        if (!canonicalLeaseName(name))
            return unsafe();
        if (requireRecord) {
            Read record;
            if (auto error = read(rootfd, name, record))
                return error;
        }
        Fd dir;
        if (auto error = openDirectory(rootfd, name, dir))
            return error;
        std::vector<std::string> entries;
        if (auto error = listEntries(dir.get(), entries))
            return error;
        for (const auto& entry : entries) {
            if (entry != recordName && entry != recordingName)
                return unsafe();
            // Opened only for the checks on type, owner and size; nothing is read from it.
            Fd file;
            if (auto error = openFile(dir.get(), entry, std::nullopt, 0, FeedbackAttachmentStore::maxRecordingBytes, file))
                return error;
        }
        // An entry that has vanished since the listing counts as deleted.
        for (const auto& entry : entries)
            if (::unlinkat(dir.get(), entry.c_str(), 0) != 0 && errno != ENOENT)
                return systemError(errno);
        // This removes only an empty folder, so a file added since the listing causes an error and
        // is not lost.
        if (::unlinkat(rootfd, name.c_str(), AT_REMOVEDIR) != 0)
            return systemError(errno);
        return std::nullopt;
    }
};

} // namespace

// The root is made absolute once, so a later change of working directory does not move it. A
// lifetime out of range ends the program; a longer one would produce records that read() refuses.
FeedbackAttachmentStore::FeedbackAttachmentStore(QString root, std::function<double()> now, double lifetime)
    : root_(QFileInfo(root).absoluteFilePath()), now_(std::move(now)), lifetime_(lifetime)
{
    if (!std::isfinite(lifetime) || !(lifetime > 0) || lifetime > maxLifetime) {
        std::fprintf(stderr, "FeedbackAttachmentStore: lifetime %f is out of range\n", lifetime);
        std::abort();
    }
}

// Cancels the timer but leaves the leases on disk, where a later store on the same root can sweep
// them.
FeedbackAttachmentStore::~FeedbackAttachmentStore()
{
    *alive_ = false;
    if (cleanup_)
        cleanup_->cancel();
}

// validatePath refuses a link anywhere above the root, so a cache folder reached through links is
// resolved first. If it does not exist yet, the resolved path is empty and the plain one is used.
QString FeedbackAttachmentStore::defaultRoot()
{
    const QString cache = xdg::cacheHome();
    const QString resolved = QFileInfo(cache).canonicalFilePath();
    return (resolved.isEmpty() ? cache : resolved) + "/" + xdg::applicationId() + "/FeedbackAttachments-v1";
}

std::optional<FeedbackAttachmentStore::StoreError> FeedbackAttachmentStore::sweepExpired()
{
    const std::string root = root_.toStdString();
    if (auto error = validatePath(root))
        return error;
    struct stat st {};
    // Without a root there is nothing to sweep, and sweeping does not create it. Other failures
    // come up again in openRoot.
    if (::lstat(root.c_str(), &st) != 0 && errno == ENOENT)
        return std::nullopt;
    Fd rootfd;
    if (auto error = openRoot(root, rootfd))
        return error;
    std::vector<std::string> entries;
    if (auto error = listEntries(rootfd.get(), entries))
        return error;
    const double now = now_();
    for (const auto& name : entries) {
        LeaseFolder::Read record;
        // A folder that is not a valid lease is never ours to remove.
        if (LeaseFolder::read(rootfd.get(), name, record))
            continue;
        // A lease ends at its expiry, not after it: made at 1000 with a lifetime of 600, it goes
        // once the clock reads 1600. The first removal that fails ends the sweep.
        if (record.expiresAt <= now)
            if (auto error = LeaseFolder::remove(rootfd.get(), name, true))
                return error;
    }
    return scheduleCleanup();
}

std::optional<FeedbackAttachmentStore::StoreError> FeedbackAttachmentStore::scheduleCleanup()
{
    // The old timer goes first, so at most one is pending, set from what is on disk now.
    if (cleanup_)
        cleanup_->cancel();
    cleanup_.reset();
    Fd rootfd;
    if (auto error = openRoot(root_.toStdString(), rootfd))
        return error;
    std::vector<std::string> entries;
    if (auto error = listEntries(rootfd.get(), entries))
        return error;
    std::optional<double> earliest;
    for (const auto& name : entries) {
        LeaseFolder::Read record;
        // Folders that are not valid leases have no influence on the timer.
        if (LeaseFolder::read(rootfd.get(), name, record))
            continue;
        if (!earliest || record.expiresAt < *earliest)
            earliest = record.expiresAt;
    }
    if (!earliest)
        return std::nullopt;
    // An expiry of 1600 at clock 1540 waits 60; at clock 1605 the difference is negative and the
    // wait becomes 0.001.
    const double delay = std::max(0.001, *earliest - now_());
    // The weak pointer lets the callback see that the store is gone before it touches any member.
    std::weak_ptr<bool> alive = alive_;
    cleanup_ = clock().schedule(delay, [this, alive] {
        if (alive.expired())
            return;
        // This timer has already fired, so its handle is dropped before the sweep; otherwise
        // scheduleCleanup would cancel it from inside its own callback.
        cleanup_.reset();
        // A timer has no caller to report to, so the error is dropped.
        static_cast<void>(sweepExpired());
    });
    return std::nullopt;
}

FeedbackAttachmentStore::LeaseResult FeedbackAttachmentStore::makeLease(const QString& source)
{
    auto fail = [](StoreError error) { return LeaseResult { QString(), error }; };
    // Sweeping first keeps expired leases from counting towards maxLeases.
    if (auto error = sweepExpired())
        return fail(*error);
    const std::string root = root_.toStdString();
    if (auto error = validatePath(root))
        return fail(*error);
    struct stat st {};
    if (::lstat(root.c_str(), &st) != 0) {
        if (errno != ENOENT)
            return fail(systemError(errno));
        // Every missing folder on the way is made 0700; the root itself must be new.
        const size_t slash = root.rfind('/');
        const std::string parent = slash == 0 ? std::string("/") : root.substr(0, slash);
        std::string built;
        // For the parent "/a/b" this makes "/a" at i = 2 and "/a/b" at i = 4. Folders that already
        // exist keep their mode.
        for (size_t i = 1; i <= parent.size(); ++i) {
            if (i == parent.size() || parent[i] == '/') {
                built = parent.substr(0, i);
                if (::mkdir(built.c_str(), 0700) != 0 && errno != EEXIST)
                    return fail(systemError(errno));
            }
        }
        if (::mkdir(root.c_str(), 0700) != 0)
            return fail(systemError(errno));
        // The umask may have narrowed the new folder's mode, so it is set again. The result can be
        // ignored because openRoot checks for 0700 next.
        const int made = ::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (made >= 0) {
            Fd madeFd(made);
            static_cast<void>(::fchmod(made, 0700));
        }
    }
    Fd rootfd;
    if (auto error = openRoot(root, rootfd))
        return fail(*error);
    std::vector<std::string> entries;
    if (auto error = listEntries(rootfd.get(), entries))
        return fail(*error);
    int leases = 0;
    for (const auto& name : entries) {
        LeaseFolder::Read record;
        // Anything in the root that is not a valid lease refuses new leases until it goes.
        if (auto error = LeaseFolder::read(rootfd.get(), name, record))
            return fail(*error);
        ++leases;
    }
    if (leases >= maxLeases)
        return fail({ Kind::full, 0 });

    const std::string sourcePath = source.toStdString();
    if (::lstat(sourcePath.c_str(), &st) != 0)
        return fail(systemError(errno));
    // The source itself may not be a link, but folders above it may be: realpath resolves those,
    // and the resolved path then has to pass validatePath.
    if (S_ISLNK(st.st_mode))
        return fail(unsafe());
    char* resolvedRaw = ::realpath(sourcePath.c_str(), nullptr);
    if (!resolvedRaw)
        return fail(systemError(errno));
    const std::string resolved = resolvedRaw;
    std::free(resolvedRaw);
    if (auto error = validatePath(resolved))
        return fail(*error);
    const size_t slash = resolved.rfind('/');
    const int sourceDir = ::open(slash == 0 ? "/" : resolved.substr(0, slash).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (sourceDir < 0)
        return fail(openError(errno));
    Fd sourceDirFd(sourceDir);
    Fd sourceFd;
    // A minimum of 1 refuses an empty recording.
    if (auto error = openFile(sourceDir, resolved.substr(slash + 1), std::nullopt, 1, maxRecordingBytes, sourceFd))
        return fail(*error);
    // The whole recording is in memory before the lease folder is made, so a source that cannot be
    // read leaves nothing behind.
    QByteArray recording;
    if (auto error = readAll(sourceFd.get(), maxRecordingBytes, recording))
        return fail(*error);
    // The file can have been emptied after openFile measured it.
    if (recording.isEmpty())
        return fail(unsafe());

    const QUuid id = QUuid::createUuid();
    const std::string name = canonicalText(id).toStdString();
    if (::mkdirat(rootfd.get(), name.c_str(), 0700) != 0)
        return fail(systemError(errno));
    // From here on a failure also removes the new folder. The removal's own result is ignored, so
    // the caller gets the error that came first.
    auto failAfterCreating = [&](StoreError error) {
        static_cast<void>(LeaseFolder::remove(rootfd.get(), name, false));
        return fail(error);
    };
    const int leaseRaw = ::openat(rootfd.get(), name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (leaseRaw < 0)
        return failAfterCreating(openError(errno));
    Fd lease(leaseRaw);
    // Restores the bits the umask may have removed, since checkDirectory accepts only 0700.
    if (::fchmod(lease.get(), 0700) != 0)
        return failAfterCreating(systemError(errno));
    if (auto error = checkDirectory(lease.get()))
        return failAfterCreating(*error);
    const double createdAt = now_();
    QJsonObject record;
    record.insert("version", 1);
    record.insert("id", canonicalText(id));
    record.insert("createdAt", jsondate::toStored(createdAt));
    record.insert("expiresAt", jsondate::toStored(createdAt + lifetime_));
    // The record goes in first. If writing stops after it, the folder is still a valid lease that
    // expires; a folder with only a recording would be refused by read() and would block every new
    // lease.
    if (auto error = writeNew(lease.get(), recordName, QJsonDocument(record).toJson(QJsonDocument::Compact)))
        return failAfterCreating(*error);
    if (auto error = writeNew(lease.get(), recordingName, recording))
        return failAfterCreating(*error);
    // If no timer can be set, the lease is withdrawn, so no path is returned without its cleanup
    // scheduled.
    if (auto error = scheduleCleanup())
        return failAfterCreating(*error);
    return { root_ + "/" + QString::fromStdString(name) + "/" + recordingName, std::nullopt };
}

// Takes the path makeLease returned. Only the folder's name is used for the deletion, which goes
// through the store's own root.
std::optional<FeedbackAttachmentStore::StoreError> FeedbackAttachmentStore::releaseLease(const QString& file)
{
    const QFileInfo info(file);
    if (info.fileName() != QLatin1String(recordingName))
        return unsafe();
    const QString leaseFolder = QFileInfo(info.absolutePath()).absoluteFilePath();
    // Both sides are compared with links resolved, so different spellings of the root match. A
    // folder that does not exist resolves to an empty string and is refused.
    const QString grandparent = QFileInfo(QFileInfo(leaseFolder).absolutePath()).canonicalFilePath();
    const QString canonicalRoot = QFileInfo(root_).canonicalFilePath();
    if (grandparent.isEmpty() || canonicalRoot.isEmpty() || grandparent != canonicalRoot)
        return unsafe();
    Fd rootfd;
    if (auto error = openRoot(root_.toStdString(), rootfd))
        return error;
    // The folder must still hold a valid record. Releasing the same lease twice gives a system
    // error, because the folder is gone.
    if (auto error = LeaseFolder::remove(rootfd.get(), QFileInfo(leaseFolder).fileName().toStdString(), true))
        return error;
    return scheduleCleanup();
}

} // namespace sayloft
