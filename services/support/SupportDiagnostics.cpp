/*
 * Writes short notes about the program's events as JSON lines, one per event, into a folder that
 * several processes may use. record numbers and time-stamps an event under lock_ and posts it to a
 * serial queue; there write builds the entry, takes the folder's file lock and lets appendEntry
 * prune, rotate and append. A write that fails is counted in dropped_ instead of being reported to
 * the caller. Entry::fromJson is the strict reverse of toJson and rejects a line in which any
 * known field is malformed.
 */
#include "services/support/SupportDiagnostics.h"

#include "platform/base/Clock.h"
#include "platform/base/XdgPaths.h"
#include "services/common/AppVersion.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUuid>

#include <array>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/utsname.h>
#include <unistd.h>

namespace sayloft {
namespace {

using Event = SupportDiagnostics::Event;
using Failure = SupportDiagnostics::Failure;
using ReportError = SupportDiagnostics::ReportError;

// Indexed by the number of the Event, so the order must follow the enum. The names are also what
// the files store: renaming one makes older lines with the old name undecodable.
constexpr std::array<std::string_view, SupportDiagnostics::eventCount> eventNames {
    "launch", "launchRejected", "instanceGuardUnavailable", "terminating",
    "inputTapStarted", "inputTapStopped", "inputTapTimedOut", "inputTapDisabled",
    "talkDown", "talkUp",
    "recordRequested", "recordDeferred", "microphoneRequested", "microphoneReady", "microphoneFailed",
    "microphoneNoAudio", "microphonePermission", "microphoneFallback",
    "pipelineBegin", "finalize", "finalizeTimeout", "wavWrite", "wavTranscribe", "context", "cleanup", "insert", "done",
    "pipelineStalled", "pasteQueued", "pasteRequested", "commandVPosted", "clipboardOnly",
    "clipboardRestoreArmed", "clipboardRestored", "clipboardRestoreSkipped",
    "menuOpened", "menuClosed", "menuDictate", "menuMyWords", "wordAdded", "wordRemoved",
    "mainResponseDelayed", "mainResponseRecovered", "monitorGap",
};
// Ties the length of the table to the last event; it does not check the order of the names.
static_assert(static_cast<int>(Event::monitorGap) + 1 == SupportDiagnostics::eventCount);

constexpr std::string_view currentName = "current.jsonl";
constexpr std::string_view previousName = "previous.jsonl";
constexpr std::string_view lockName = ".lock";

// Has to be called straight after the failing system call, before anything else can change errno.
[[noreturn]] void throwSystem()
{
    throw Failure(ReportError::unavailable, errno);
}

// Writes the shortest text that reads back as the same double, whatever the locale. The longest
// takes 24 characters, so the buffer is large enough and the result needs no check.
void appendNumber(std::string& out, double value)
{
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, result.ptr);
}

// At most 20 characters, sign included, so 24 are enough.
void appendNumber(std::string& out, int64_t value)
{
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, result.ptr);
}

void appendNumber(std::string& out, uint64_t value)
{
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, result.ptr);
}

void appendIntArray(std::string& out, const std::vector<int64_t>& values)
{
    out += '[';
    for (size_t i = 0; i < values.size(); ++i) {
        if (i > 0)
            out += ',';
        appendNumber(out, values[i]);
    }
    out += ']';
}

// Strings we write are UUIDs and event names, but escape anyway so a line is always JSON.
void appendString(std::string& out, std::string_view text)
{
    out += '"';
    for (const char c : text) {
        // Compared as unsigned, because a plain char may be negative for bytes from 0x80 up, and
        // those would then be escaped as control characters instead of passing through as UTF-8.
        const auto u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (u < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", u);
            out += escaped;
        } else {
            out += c;
        }
    }
    out += '"';
}

// An integer field; a number that is not an exact integer is a decoding failure.
std::optional<int64_t> exactInteger(const QJsonValue& v)
{
    if (!v.isDouble())
        return std::nullopt;
    // toInteger returns its argument when the number is not an exact integer, so two different
    // defaults expose that case: 2.5 gives 0 and 1, while 7 gives 7 twice.
    const qint64 a = v.toInteger(0);
    const qint64 b = v.toInteger(1);
    if (a != b)
        return std::nullopt;
    return a;
}

// Optional integer field: absent or null is fine, another type makes the entry undecodable.
bool decodeOptional(const QJsonObject& object, const char* key, std::optional<int64_t>& out)
{
    const QJsonValue v = object.value(QLatin1String(key));
    if (v.isUndefined() || v.isNull())
        return true;
    out = exactInteger(v);
    return out.has_value();
}

// One bad element rejects the whole array; an empty array is accepted.
std::optional<std::vector<int64_t>> intArray(const QJsonValue& v)
{
    if (!v.isArray())
        return std::nullopt;
    std::vector<int64_t> values;
    for (const QJsonValue& item : v.toArray()) {
        const auto n = exactInteger(item);
        if (!n)
            return std::nullopt;
        values.push_back(*n);
    }
    return values;
}

// The leading decimal pieces of the kernel release ("6.1.0-18-amd64" -> 6, 1, 0).
std::vector<int64_t> osVersion()
{
    utsname name {};
    std::vector<int64_t> numbers;
    // A failed call returns an empty list, whereas any release text that was read gives three
    // numbers.
    if (::uname(&name) != 0)
        return numbers;
    std::string_view release(name.release);
    while (numbers.size() < 3 && !release.empty()) {
        int64_t value = 0;
        const auto result = std::from_chars(release.data(), release.data() + release.size(), value);
        if (result.ec != std::errc())
            break;
        numbers.push_back(value);
        release.remove_prefix(static_cast<size_t>(result.ptr - release.data()));
        // Only a dot leads on to another number, so in the example the hyphen after 0 ends the
        // loop.
        if (release.empty() || release.front() != '.')
            break;
        release.remove_prefix(1);
    }
    // Short releases are padded: "6.1-rc1" gives 6, 1, 0.
    while (numbers.size() < 3)
        numbers.push_back(0);
    return numbers;
}

// What lstat tells about a path; when exists is false the other fields keep their zero values and
// mean nothing.
struct FileFacts {
    bool exists = false;
    bool regular = false;
    int64_t size = 0;
    double modified = 0;
};

// Attributes without following a link; a missing file is not an error.
FileFacts inspect(const std::string& path)
{
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) {
        if (errno == ENOENT)
            return {};
        throwSystem();
    }
    FileFacts facts;
    facts.exists = true;
    facts.regular = S_ISREG(st.st_mode);
    facts.size = st.st_size;
    facts.modified = static_cast<double>(st.st_mtim.tv_sec) + static_cast<double>(st.st_mtim.tv_nsec) / 1e9;
    return facts;
}

// Days are counted in UTC: second 86399 is day 0 and second 86400 is day 1, so files rotate at
// midnight UTC, not local midnight.
int64_t dayNumber(double secondsSince1970)
{
    return static_cast<int64_t>(secondsSince1970 / 86400);
}

// A write may take only part of the bytes, so the loop goes on from where it stopped and repeats a
// call interrupted by a signal. A result of zero counts as failure, since retrying it could loop
// forever.
void writeAll(int fd, const std::string& bytes)
{
    const char* p = bytes.data();
    size_t left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, left);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            throwSystem();
        p += n;
        left -= static_cast<size_t>(n);
    }
}

// Creates the folder and its missing parents with mode 0700.
void createDirectory(const std::string& path)
{
    // Starts at 1 so that the leading slash is not a prefix of its own: "/a/b" makes "/a" and then
    // "/a/b".
    for (size_t i = 1; i <= path.size(); ++i) {
        if (i < path.size() && path[i] != '/')
            continue;
        const std::string prefix = path.substr(0, i);
        // EEXIST also comes back when the name belongs to something other than a folder;
        // withDirectoryLock checks the final path for that.
        if (::mkdir(prefix.c_str(), 0700) != 0 && errno != EEXIST)
            throwSystem();
    }
}

// Owns one file descriptor and closes it on every way out, exceptions included. Copying is
// forbidden because two owners would close the same number twice.
class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

} // namespace

std::string_view eventName(SupportDiagnostics::Event event)
{
    const auto index = static_cast<size_t>(event);
    // A value outside the table gets the first name instead of reading past the end.
    return index < eventNames.size() ? eventNames[index] : std::string_view("launch");
}

std::optional<SupportDiagnostics::Event> eventFromName(std::string_view name)
{
    for (size_t i = 0; i < eventNames.size(); ++i) {
        if (eventNames[i] == name)
            return static_cast<Event>(i);
    }
    return std::nullopt;
}

// ---- Build ----

SupportDiagnostics::Build SupportDiagnostics::Build::current()
{
    Build build;
    const QStringList pieces = AppVersion::components(AppVersion::shortVersion());
    for (qsizetype i = 0; i < pieces.size() && i < 4; ++i) {
        // A piece that is not a number is left out, not stored as 0, so the list can be shorter
        // than the version text.
        if (const auto n = AppVersion::decimalInteger(pieces[i]))
            build.version.push_back(*n);
    }
    if (const auto n = AppVersion::decimalInteger(AppVersion::build()))
        build.build = *n;
    build.os = osVersion();
    return build;
}

// ---- Entry ----

std::string SupportDiagnostics::Entry::toJson() const
{
    // Assembled by hand so that the fields keep a fixed order and the text contains no line feed,
    // which the one-entry-per-line files rely on. Optional fields without a value are omitted, and
    // fromJson accepts their absence.
    std::string out;
    out.reserve(256);
    out += "{\"session\":";
    appendString(out, session);
    out += ",\"sequence\":";
    appendNumber(out, sequence);
    out += ",\"pid\":";
    // The cast selects an overload; a 32-bit integer would fit all three appendNumber versions
    // equally well and not compile.
    appendNumber(out, static_cast<int64_t>(pid));
    out += ",\"time\":";
    appendNumber(out, time);
    out += ",\"uptime\":";
    appendNumber(out, uptime);
    out += ",\"event\":";
    appendString(out, eventName(event));
    if (run) {
        out += ",\"run\":";
        appendNumber(out, *run);
    }
    if (milliseconds) {
        out += ",\"milliseconds\":";
        appendNumber(out, *milliseconds);
    }
    if (value) {
        out += ",\"value\":";
        appendNumber(out, *value);
    }
    if (build) {
        out += ",\"build\":{\"version\":";
        appendIntArray(out, build->version);
        if (build->build) {
            out += ",\"build\":";
            appendNumber(out, *build->build);
        }
        out += ",\"os\":";
        appendIntArray(out, build->os);
        out += '}';
    }
    out += '}';
    return out;
}

std::optional<SupportDiagnostics::Entry> SupportDiagnostics::Entry::fromJson(std::string_view line)
{
    QJsonParseError error {};
    const QJsonDocument document = QJsonDocument::fromJson(
        QByteArray::fromRawData(line.data(), static_cast<qsizetype>(line.size())), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();

    Entry entry;
    const QJsonValue session = object.value(QLatin1String("session"));
    // fromString yields a null UUID for text it cannot parse, so this one test turns away both
    // malformed text and the null UUID itself.
    if (!session.isString() || QUuid::fromString(session.toString()).isNull())
        return std::nullopt;
    entry.session = session.toString().toStdString();
    const auto sequence = exactInteger(object.value(QLatin1String("sequence")));
    const auto pid = exactInteger(object.value(QLatin1String("pid")));
    // Checked before the casts below, where a negative sequence would become a huge unsigned
    // number and a large pid would lose its upper bits.
    if (!sequence || *sequence < 0 || !pid || *pid < INT32_MIN || *pid > INT32_MAX)
        return std::nullopt;
    entry.sequence = static_cast<uint64_t>(*sequence);
    entry.pid = static_cast<int32_t>(*pid);
    const QJsonValue time = object.value(QLatin1String("time"));
    const QJsonValue uptime = object.value(QLatin1String("uptime"));
    if (!time.isDouble() || !uptime.isDouble())
        return std::nullopt;
    entry.time = time.toDouble();
    entry.uptime = uptime.toDouble();
    const QJsonValue event = object.value(QLatin1String("event"));
    if (!event.isString())
        return std::nullopt;
    const auto parsed = eventFromName(event.toString().toStdString());
    // An event name missing from the table rejects the entry; no substitute is chosen.
    if (!parsed)
        return std::nullopt;
    entry.event = *parsed;
    if (!decodeOptional(object, "run", entry.run) || !decodeOptional(object, "milliseconds", entry.milliseconds)
        || !decodeOptional(object, "value", entry.value))
        return std::nullopt;
    const QJsonValue build = object.value(QLatin1String("build"));
    if (!build.isUndefined() && !build.isNull()) {
        if (!build.isObject())
            return std::nullopt;
        const QJsonObject b = build.toObject();
        Build record;
        const auto version = intArray(b.value(QLatin1String("version")));
        const auto os = intArray(b.value(QLatin1String("os")));
        // Once a build object is present, its version and os arrays are required; only the inner
        // build number may be absent.
        if (!version || !os || !decodeOptional(b, "build", record.build))
            return std::nullopt;
        record.version = *version;
        record.os = *os;
        entry.build = record;
    }
    return entry;
}

// ---- SupportDiagnostics ----

SupportDiagnostics& SupportDiagnostics::shared()
{
    static SupportDiagnostics* instance = [] {
        // Kept until exit and never destroyed: the exit flush below may leave a write running.
        auto* log = new SupportDiagnostics(xdg::applicationSupport().toStdString() + "/SupportDiagnostics");
        // By the time the handler runs, shared() returns the finished instance, so the call does
        // not create a second one.
        std::atexit([] { SupportDiagnostics::shared().flushAtExit(); });
        return log;
    }();
    return *instance;
}

SupportDiagnostics::SupportDiagnostics(std::string directory)
    : directory_(std::move(directory))
    , session_(QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper().toStdString())
    , queue_(std::make_unique<SerialQueue>("com.sayloft.support-notes"))
{
    systemClock(); // created before any exit handler that may still read it
}

SupportDiagnostics::~SupportDiagnostics()
{
    // Done in the body, while lock_, directory_ and the other members that queued jobs use still
    // exist.
    queue_.reset();
}

// Callable from any thread, as the shared counters are changed under lock_. The file work is left
// to the queue, so the caller does not wait for the disk.
void SupportDiagnostics::record(Event event, std::optional<int> run, std::optional<int64_t> milliseconds,
    std::optional<int64_t> value)
{
    std::lock_guard guard(lock_);
    // Refused before a number is taken, so a full queue leaves no gap in the sequence. A write
    // that fails later has already used its number and does leave one.
    if (pending_ >= maxPendingWrites) {
        ++dropped_;
        return;
    }
    ++pending_;
    const uint64_t sequence = ++sequence_;
    const Clock& clk = clock();
    // Read here and not in the job, so the entry carries the time of the event even if the queue
    // is behind.
    const double time = clk.now();
    const double uptime = clk.uptime();
    // Posted under the lock, so jobs reach the serial queue in sequence order.
    queue_->post([this, sequence, event, run, milliseconds, value, time, uptime] {
        write(sequence, event, run, milliseconds, value, time, uptime);
    });
}

void SupportDiagnostics::write(uint64_t sequence, Event event, std::optional<int> run,
    std::optional<int64_t> milliseconds, std::optional<int64_t> value, double time, double uptime)
{
    Entry entry;
    entry.session = session_;
    entry.sequence = sequence;
    entry.pid = static_cast<int32_t>(::getpid());
    entry.time = time;
    entry.uptime = uptime;
    entry.event = event;
    if (run)
        entry.run = *run;
    entry.milliseconds = milliseconds;
    entry.value = value;
    // Only launch entries carry the version data; entries of the same session can be matched to it
    // through the session identifier.
    if (event == Event::launch)
        entry.build = Build::current();
    bool failed = false;
    try {
        withDirectoryLock([&] { appendEntry(entry); });
    } catch (...) {
        failed = true;
    }
    // Taken only after the file work, so callers of record are not held up by a slow disk.
    std::lock_guard guard(lock_);
    if (failed)
        ++dropped_;
    --pending_;
}

bool SupportDiagnostics::flush(double seconds)
{
    return queue_->drain(seconds);
}

// The number of the last accepted event, which may still be waiting in the queue or may have
// failed to be written.
uint64_t SupportDiagnostics::lastSequence() const
{
    std::lock_guard guard(lock_);
    return sequence_;
}

// Includes the entry being written at this moment, as write lowers the count at its very end.
int SupportDiagnostics::pendingWrites() const
{
    std::lock_guard guard(lock_);
    return pending_;
}

// Adds up two kinds of loss: events refused because too many were pending, and events whose write
// failed.
int64_t SupportDiagnostics::droppedCount() const
{
    std::lock_guard guard(lock_);
    return dropped_;
}

// Test and set happen under one lock, so of two callers at the same time just one gets true. That
// caller must call endExport, or later attempts are refused.
bool SupportDiagnostics::tryBeginExport()
{
    std::lock_guard guard(lock_);
    if (exporting_)
        return false;
    exporting_ = true;
    return true;
}

void SupportDiagnostics::endExport()
{
    std::lock_guard guard(lock_);
    exporting_ = false;
}

std::string SupportDiagnostics::filePath(std::string_view name) const
{
    std::string path = directory_;
    path += '/';
    path += name;
    return path;
}

// Returns a descriptor that the caller must close. O_NOFOLLOW refuses a link as the last part of
// the path, and O_NONBLOCK keeps the open from hanging on a named pipe. The type is checked on the
// open descriptor, so it applies to the very file that will be used. The mode given to open counts
// only for a new file, hence the fchmod for an existing one.
int SupportDiagnostics::openLogFile(const std::string& path, int flags)
{
    const int fd = ::open(path.c_str(), flags | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
    if (fd < 0)
        throw Failure(ReportError::unavailable, errno);
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || ::fchmod(fd, 0600) != 0) {
        // Saved first, because close may change errno.
        const int error = errno;
        ::close(fd);
        throw Failure(ReportError::unavailable, error);
    }
    return fd;
}

// Runs body while holding an exclusive lock that other processes using this folder respect. The
// lock sits on a file of its own because current.jsonl is renamed and deleted during rotation.
void SupportDiagnostics::withDirectoryLock(const std::function<void()>& body)
{
    createDirectory(directory_);
    struct stat st {};
    if (::lstat(directory_.c_str(), &st) != 0)
        throwSystem();
    if (S_ISLNK(st.st_mode) || !S_ISDIR(st.st_mode))
        throw Failure(ReportError::unavailable);
    // Narrows a folder that already existed with wider permissions; mkdir sets the mode only on
    // folders it creates.
    if (::chmod(directory_.c_str(), 0700) != 0)
        throwSystem();
    const Descriptor lockFile(openLogFile(filePath(lockName), O_CREAT | O_RDWR));
    // Does not wait: if another process holds the lock, this throws busy, and write counts the
    // entry as dropped.
    if (::flock(lockFile.get(), LOCK_EX | LOCK_NB) != 0)
        throw Failure(ReportError::busy, errno);
    try {
        body();
    } catch (...) {
        ::flock(lockFile.get(), LOCK_UN);
        throw;
    }
    ::flock(lockFile.get(), LOCK_UN);
}

// Must run inside withDirectoryLock, since the steps from pruning to appending assume that no
// other process rotates the files in between.
void SupportDiagnostics::appendEntry(const Entry& entry)
{
    // "Now" is the wall clock read by `record`: the worker never reads a clock that a test
    // may be replacing on another thread, and an entry rotates into the day it was recorded.
    const double now = entry.time;
    const std::string current = filePath(currentName);
    const std::string previous = filePath(previousName);

    // Prune: oversized or expired files go; anything that is not a plain file stops the write.
    for (const std::string* path : { &current, &previous }) {
        const FileFacts facts = inspect(*path);
        if (!facts.exists)
            continue;
        if (!facts.regular)
            throw Failure(ReportError::unavailable);
        // Age is judged by the last modification, not by the entries inside. A file of exactly
        // maxFileSize bytes stays; ENOENT is accepted because the file being gone is the aim.
        if (facts.size > maxFileSize || facts.modified < now - retentionSeconds) {
            if (::unlink(path->c_str()) != 0 && errno != ENOENT)
                throwSystem();
        }
    }

    std::string line = entry.toJson();
    line += '\n';
    // Such a line would not fit even into an empty file, so rotating could not help.
    if (static_cast<int64_t>(line.size()) > maxFileSize)
        throw Failure(ReportError::unavailable);

    int64_t size = 0;
    bool dayChanged = false;
    try {
        const FileFacts facts = inspect(current);
        if (facts.exists) {
            size = facts.size;
            dayChanged = dayNumber(facts.modified) != dayNumber(now);
        }
    } catch (const Failure&) {
        // Unreadable attributes count as an empty file without a date.
    }
    // The extra byte leaves room for the repair line feed below.
    if (size + static_cast<int64_t>(line.size()) + 1 > maxFileSize || dayChanged) {
        // Just one older file is kept, so each rotation discards the previous one. A missing
        // current file is accepted in the rename below, as there is then nothing to move.
        if (::unlink(previous.c_str()) != 0 && errno != ENOENT)
            throwSystem();
        if (::rename(current.c_str(), previous.c_str()) != 0 && errno != ENOENT)
            throwSystem();
    }

    // Creates a fresh file after a rotation. Read access is needed for the check of the last byte
    // below, and O_APPEND puts each write at the end.
    const Descriptor file(openLogFile(current, O_CREAT | O_APPEND | O_RDWR));
    const off_t end = ::lseek(file.get(), 0, SEEK_END);
    if (end < 0)
        throwSystem();
    if (end > 0) {
        // A line cut short by an earlier failure keeps a line of its own.
        char last = 0;
        // A file ending in a half-written entry gets a line feed first, so only that entry is
        // unreadable and the new one starts on its own line. A failed read is treated the same
        // way; at worst that adds an empty line.
        if (::pread(file.get(), &last, 1, end - 1) != 1 || last != '\n')
            line.insert(line.begin(), '\n');
    }
    writeAll(file.get(), line);
}

} // namespace sayloft
