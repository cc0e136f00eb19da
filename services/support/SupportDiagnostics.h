#pragma once
// The support event log: a small append-only record of technical events, written off the
// calling thread as JSON Lines under $XDG_DATA_HOME/Sayloft/SupportDiagnostics.
#include "platform/base/Async.h"

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sayloft {

class SupportDiagnostics {
public:
    // Stored as their names; new cases go at the end so stored logs keep their meaning.
    enum class Event {
        launch, launchRejected, instanceGuardUnavailable, terminating,
        inputTapStarted, inputTapStopped, inputTapTimedOut, inputTapDisabled,
        talkDown, talkUp,
        recordRequested, recordDeferred, microphoneRequested, microphoneReady, microphoneFailed,
        microphoneNoAudio, microphonePermission, microphoneFallback,
        pipelineBegin, finalize, finalizeTimeout, wavWrite, wavTranscribe, context, cleanup, insert, done,
        pipelineStalled, pasteQueued, pasteRequested, commandVPosted, clipboardOnly,
        clipboardRestoreArmed, clipboardRestored, clipboardRestoreSkipped,
        menuOpened, menuClosed, menuDictate, menuMyWords, wordAdded, wordRemoved,
        mainResponseDelayed, mainResponseRecovered, monitorGap,
    };
    static constexpr int eventCount = 44;

    enum class ReportError { unavailable, busy, timedOut };

    // What a log or report operation throws; callers of `record` never see it.
    struct Failure : std::exception {
        explicit Failure(ReportError e, int systemError = 0) : error(e), systemError(systemError) {}
        const char* what() const noexcept override { return "support log failure"; }
        ReportError error;
        int systemError; // errno when a system call failed, else 0
    };

    // The build record carried by `launch` entries.
    struct Build {
        std::vector<int64_t> version;
        std::optional<int64_t> build;
        std::vector<int64_t> os;
        static Build current();
        bool operator==(const Build&) const = default;
    };

    // One line of the log.
    struct Entry {
        std::string session;
        uint64_t sequence = 0;
        int32_t pid = 0;
        double time = 0;
        double uptime = 0;
        Event event = Event::launch;
        std::optional<int64_t> run;
        std::optional<int64_t> milliseconds;
        std::optional<int64_t> value;
        std::optional<Build> build;

        // One compact JSON object, without the line feed.
        std::string toJson() const;
        // Nothing when the line is not an entry (a cut line, an unknown event, a missing key).
        static std::optional<Entry> fromJson(std::string_view line);
    };

    // Limits of the files.
    static constexpr int64_t maxFileSize = 0x40000;
    static constexpr double retentionSeconds = 172800;
    static constexpr int maxPendingWrites = 256;

    // The process-wide log, created on first use and kept until exit.
    static SupportDiagnostics& shared();
    // A log in `directory` (tests; the shared log uses the Application Support folder).
    explicit SupportDiagnostics(std::string directory);
    ~SupportDiagnostics(); // finishes the writes already queued
    SupportDiagnostics(const SupportDiagnostics&) = delete;
    SupportDiagnostics& operator=(const SupportDiagnostics&) = delete;

    // Fire-and-forget from any thread: never waits on disk, never fails.
    void record(Event event, std::optional<int> run = std::nullopt,
        std::optional<int64_t> milliseconds = std::nullopt, std::optional<int64_t> value = std::nullopt);

    // Waits up to `seconds` for the queued writes. True when none is left.
    bool flush(double seconds);
    // The bounded flush run at exit, so "terminating" reaches the file.
    void flushAtExit() { flush(0.2); }

    const std::string& directory() const { return directory_; }
    const std::string& session() const { return session_; }
    uint64_t lastSequence() const;
    int pendingWrites() const;
    int64_t droppedCount() const;

    // For the support report: the serial queue every file operation runs on, the export
    // flag, and the locked folder and safe file opening shared with the writer.
    SerialQueue& queue() { return *queue_; }
    bool tryBeginExport(); // false when an export is already running
    void endExport();
    // Prepares and secures the folder, takes ".lock" without waiting (or throws busy),
    // runs `body` and releases the lock, also when `body` throws.
    void withDirectoryLock(const std::function<void()>& body);
    // Opens a log or lock file: no link followed, regular files only, mode 0600.
    static int openLogFile(const std::string& path, int flags);

private:
    void write(uint64_t sequence, Event event, std::optional<int> run, std::optional<int64_t> milliseconds,
        std::optional<int64_t> value, double time, double uptime);
    void appendEntry(const Entry& entry);
    std::string filePath(std::string_view name) const;

    std::string directory_;
    std::string session_;
    mutable std::mutex lock_;
    uint64_t sequence_ = 0;
    int pending_ = 0;
    int64_t dropped_ = 0;
    bool exporting_ = false;
    std::unique_ptr<SerialQueue> queue_;
};

std::string_view eventName(SupportDiagnostics::Event event);
std::optional<SupportDiagnostics::Event> eventFromName(std::string_view name);

} // namespace sayloft
