/*
 * Gathers the recent entries of both log files into one indented JSON document, and separately
 * saves such bytes to a given path. An export claims the log's export flag, arms a deadline and
 * builds on the log's serial queue, so it never overlaps a log write; a shared reply object passes
 * on the first outcome and drops the other. Saving has its own queue, so a slow target disk does
 * not hold up the log. Results of both reach the caller as queued calls on the main context.
 */
#include "services/support/SupportReport.h"

#include "platform/base/Clock.h"
#include "platform/base/Log.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMetaObject>
#include <QPointer>
#include <QSaveFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>

namespace sayloft {
namespace {

using ReportError = SupportDiagnostics::ReportError;

// Delivers one answer of an export: whichever of the build and the deadline comes first wins.
struct ReportReply {
    std::mutex lock;
    bool done = false;
    SupportReport::Completion completion;
    QPointer<QObject> mainContext;

    void finish(const SupportReport::Result& result)
    {
        {
            std::lock_guard guard(lock);
            if (done)
                return;
            // Set under the lock, so exactly one caller gets past this point and may move the
            // completion out without holding it.
            done = true;
        }
        if (!mainContext)
            return;
        QMetaObject::invokeMethod(mainContext.data(), [completion = std::move(completion), result] {
            completion(result);
        }, Qt::QueuedConnection);
    }
};

} // namespace

SupportReport::SupportReport(SupportDiagnostics& log, QObject* mainContext)
    : log_(log), mainContext_(mainContext), saveQueue_(std::make_unique<SerialQueue>("com.sayloft.support-report-save"))
{
}

SupportReport::~SupportReport() = default;

void SupportReport::exportReport(double timeoutSeconds, Completion completion)
{
    // The flag is claimed before anything is scheduled and released at the end of the queued job.
    // A refused export is answered through the event loop too, so the completion never runs inside
    // this call.
    if (!log_.tryBeginExport()) {
        QMetaObject::invokeMethod(mainContext_, [completion = std::move(completion)] {
            completion(ReportError::busy);
        }, Qt::QueuedConnection);
        return;
    }
    auto reply = std::make_shared<ReportReply>();
    reply->completion = std::move(completion);
    reply->mainContext = mainContext_;
    // The timer and the job share the reply, which lives until both have let go of it. The
    // deadline does not stop the build; it only makes its later result go unused.
    clock().schedule(timeoutSeconds, [reply] { reply->finish(ReportError::timedOut); });
    SupportDiagnostics* log = &log_;
    // Read here: the worker never reads a clock a test may be replacing on this thread. The
    // build starts right behind the log writes already queued.
    const double now = clock().now();
    log_.queue().post([log, reply, now] {
        try {
            reply->finish(build(*log, now));
        } catch (...) {
            // Whatever went wrong (lock held elsewhere, a link in place of a file, a read error).
            reply->finish(ReportError::unavailable);
        }
        // Only now may a new export start, even when this one's answer already timed out.
        log->endExport();
    });
}

QByteArray SupportReport::build(SupportDiagnostics& log, double now)
{
    QByteArray data;
    // Both files are read under one hold of the folder lock, so another holder of it cannot change
    // them between the two reads. If the lock is taken, the exception leaves this function and the
    // export ends as unavailable.
    log.withDirectoryLock([&] {
        std::vector<SupportDiagnostics::Entry> entries = readEntries(log.directory() + "/previous.jsonl");
        std::vector<SupportDiagnostics::Entry> current = readEntries(log.directory() + "/current.jsonl");
        entries.insert(entries.end(), std::make_move_iterator(current.begin()), std::make_move_iterator(current.end()));
        data = encode(now, log.droppedCount(), selectRecent(entries, now));
    });
    return data;
}

std::vector<SupportDiagnostics::Entry> SupportReport::selectRecent(
    const std::vector<SupportDiagnostics::Entry>& entries, double now)
{
    std::vector<SupportDiagnostics::Entry> kept;
    for (const auto& entry : entries) {
        // Both bounds are inclusive. The upper one tolerates a small clock difference but drops
        // entries dated further ahead, as can happen after the clock was set back.
        if (entry.time >= now - maxAgeSeconds && entry.time <= now + maxSkewSeconds)
            kept.push_back(entry);
    }
    return kept;
}

QByteArray SupportReport::encode(double generatedAt, int64_t droppedSinceLaunch,
    const std::vector<SupportDiagnostics::Entry>& events)
{
    QJsonArray array;
    for (const auto& entry : events) {
        // Reusing the log's own serialization gives the events in the report the same keys and
        // values as the log lines.
        const std::string line = entry.toJson();
        array.append(QJsonDocument::fromJson(QByteArray::fromStdString(line)).object());
    }
    // QJsonObject keeps its keys sorted, so every level comes out in alphabetical order.
    QJsonObject report;
    report.insert(QStringLiteral("schema"), schema);
    report.insert(QStringLiteral("generatedAt"), generatedAt);
    report.insert(QStringLiteral("droppedSinceLaunch"), static_cast<qint64>(droppedSinceLaunch));
    report.insert(QStringLiteral("events"), array);
    return QJsonDocument(report).toJson(QJsonDocument::Indented);
}

std::vector<SupportDiagnostics::Entry> SupportReport::readEntries(const std::string& path)
{
    struct stat st {};
    // A file that does not exist yet counts as empty. lstat looks at a link itself, so a dangling
    // link is not taken for a missing file and goes on to openLogFile, which refuses links.
    if (::lstat(path.c_str(), &st) != 0 && errno == ENOENT)
        return {};
    const int fd = SupportDiagnostics::openLogFile(path, O_RDONLY);
    std::string data;
    // Reading stops at 262144 bytes (0x40000), which bounds memory even if the file is larger; a
    // line cut off there is skipped by the parsing below.
    data.resize(static_cast<std::size_t>(SupportDiagnostics::maxFileSize));
    std::size_t filled = 0;
    while (filled < data.size()) {
        const ssize_t n = ::read(fd, data.data() + filled, data.size() - filled);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            // Saved first because close may overwrite errno.
            const int error = errno;
            ::close(fd);
            throw SupportDiagnostics::Failure(ReportError::unavailable, error);
        }
        if (n == 0)
            break;
        filled += static_cast<std::size_t>(n);
    }
    ::close(fd);
    data.resize(filled);

    std::vector<SupportDiagnostics::Entry> entries;
    std::size_t start = 0;
    while (start < data.size()) {
        std::size_t end = data.find('\n', start);
        // A last line without a line feed is still tried. For "a\n\nb" the loop tries "a", skips
        // the empty line and tries "b".
        if (end == std::string::npos)
            end = data.size();
        if (end > start) {
            if (auto entry = SupportDiagnostics::Entry::fromJson(std::string_view(data).substr(start, end - start)))
                entries.push_back(std::move(*entry));
        }
        start = end + 1;
    }
    return entries;
}

std::optional<QString> SupportReport::writeAtomically(const QString& path, const QByteArray& data)
{
    // QSaveFile writes to a temporary file and replaces the target only in commit(), so a failure
    // before that leaves an existing file at the path as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return file.errorString();
    if (file.write(data) != data.size()) {
        // Read before cancelWriting(), which puts its own message in place of the cause.
        const QString error = file.errorString();
        file.cancelWriting();
        return error;
    }
    if (!file.commit())
        return file.errorString();
    return std::nullopt;
}

void SupportReport::saveReport(const QString& path, const QByteArray& data, std::function<void(const QString&)> done)
{
    QPointer<QObject> context = mainContext_;
    saveQueue_->post([path, data, context, done = std::move(done)] {
        const auto error = writeAtomically(path, data);
        if (error)
            applog::error("support report not saved: " + error->toStdString());
        if (!context)
            return;
        // An empty message tells the caller that the save succeeded.
        QMetaObject::invokeMethod(context.data(), [done, message = error.value_or(QString())] { done(message); },
            Qt::QueuedConnection);
    });
}

} // namespace sayloft
