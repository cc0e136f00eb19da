#pragma once
// The support report: one JSON document of the support log's last 48 hours (both files) with
// the number of entries lost in this run, built on the log's own queue under its folder lock,
// and written where the user chose it, atomically, off the main thread.
// exportReport and saveReport are called on the main thread and answer there; the build and
// the file write run on worker queues. Built once by the composition root.
#include "services/support/SupportDiagnostics.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace sayloft {

class SupportReport {
public:
    using Result = std::variant<QByteArray, SupportDiagnostics::ReportError>;
    using Completion = std::function<void(const Result&)>;

    static constexpr int schema = 1;
    static constexpr double maxAgeSeconds = 172800; // 48 hours back
    static constexpr double maxSkewSeconds = 60;    // one minute of clock skew ahead
    static constexpr double exportTimeoutSeconds = 5.0;

    // `mainContext` is the main thread's object that answers are delivered through.
    SupportReport(SupportDiagnostics& log, QObject* mainContext);
    ~SupportReport();
    SupportReport(const SupportReport&) = delete;
    SupportReport& operator=(const SupportReport&) = delete;

    // Answers exactly once, on the main thread: the report, or busy (an export still building,
    // also one that already timed out), timedOut (the build outlasted `timeoutSeconds`; its
    // result is dropped) or unavailable (the log could not be read under its lock).
    void exportReport(double timeoutSeconds, Completion completion);

    // Writes `data` to `path` atomically (a temporary file renamed into place): on failure the
    // target is left as it was and no partial file remains. `done` gets the error text, empty
    // on success, on the main thread.
    void saveReport(const QString& path, const QByteArray& data, std::function<void(const QString& error)> done);

    // The report body at wall-clock time `now` (on the log's queue, under its lock).
    static QByteArray build(SupportDiagnostics& log, double now);
    // The document: pretty-printed, keys sorted at every level.
    static QByteArray encode(double generatedAt, int64_t droppedSinceLaunch,
        const std::vector<SupportDiagnostics::Entry>& events);
    // The entries whose time lies within [now - 48 h, now + 60 s], order unchanged.
    static std::vector<SupportDiagnostics::Entry> selectRecent(
        const std::vector<SupportDiagnostics::Entry>& entries, double now);
    // The entries of one log file (at most its first 256 KiB); lines that are not entries are
    // skipped; a missing file gives none; a file that cannot be opened or read throws.
    static std::vector<SupportDiagnostics::Entry> readEntries(const std::string& path);
    // Blocking atomic write (the worker half of saveReport). The error text, or nothing.
    static std::optional<QString> writeAtomically(const QString& path, const QByteArray& data);

private:
    SupportDiagnostics& log_;
    QObject* mainContext_;
    std::unique_ptr<SerialQueue> saveQueue_;
};

} // namespace sayloft
