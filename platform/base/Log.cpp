/*
 * Sends a log line to stderr and, when the journal's socket exists, to the journal as well.
 * write() first looks for a sink set by a test, under the mutex that guards that pointer; a sink
 * takes the line and nothing is printed.
 */
#include "platform/base/Log.h"

#include <cstdio>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <syslog.h>
#include <systemd/sd-journal.h>

namespace sayloft::applog {
namespace {

std::mutex sinkMutex;
Sink testSink = nullptr;

bool journalPresent()
{
    // Looked up once, on the first line logged without a sink; the answer then holds for the
    // process.
    static const bool present = [] {
        struct stat st {};
        return ::stat("/run/systemd/journal/socket", &st) == 0;
    }();
    return present;
}

int priorityOf(Level level)
{
    switch (level) {
    case Level::debug: return LOG_DEBUG;
    case Level::normal: return LOG_NOTICE;
    case Level::error: return LOG_ERR;
    }
    return LOG_NOTICE;
}

const char* prefixOf(Level level)
{
    switch (level) {
    case Level::debug: return "debug";
    case Level::normal: return "info";
    case Level::error: return "error";
    }
    return "info";
}

} // namespace

void write(Level level, std::string_view message)
{
    {
        // The sink runs with the mutex held, so it must not log or call setSinkForTesting()
        // itself: std::mutex is not recursive.
        std::lock_guard lock(sinkMutex);
        if (testSink) {
            testSink(level, message);
            return;
        }
    }
    // A string_view need not end in a null, which %s relies on; the copy adds one.
    const std::string text(message);
    std::fprintf(stderr, "sayloft[%s] %s\n", prefixOf(level), text.c_str());
    if (journalPresent()) {
        sd_journal_send("MESSAGE=%s", text.c_str(), "PRIORITY=%d", priorityOf(level),
            "SYSLOG_IDENTIFIER=com.sayloft", "CATEGORY=dictation", nullptr);
    }
}

void setSinkForTesting(Sink sink)
{
    std::lock_guard lock(sinkMutex);
    testSink = sink;
}

} // namespace sayloft::applog
