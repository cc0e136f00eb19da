/*
 * Runs the transcript cleanup on a background thread started by the constructor and discards the
 * text it returns, since only the effect of having run it counts. The loop looks for a stop
 * request between passes, and stopping joins the thread.
 */
#include "app/FormatterWarmUp.h"

#include "pipeline/TranscriptCleanup.h"

#include <QString>

namespace sayloft {

FormatterWarmUp::FormatterWarmUp()
    : thread_([](std::stop_token stop) {
        // Fillers, a self-correction, spoken punctuation, numbers, an address and a list: enough
        // to reach every rule family once.
        const QString sample = QStringLiteral(
            "um so i think we should uh meet on tuesday no wait wednesday at three thirty pm comma "
            "send it to john dot smith at example dot com period first apples second pears third "
            "plums new line the total is twenty five dollars and fifty cents question mark "
            "i mean it's about whether we can you know scratch that because");
        // Three levels with two capitalisation choices make six passes.
        for (const CleanupLevel level : { CleanupLevel::light, CleanupLevel::format, CleanupLevel::medium })
            for (const bool capitalizeFirst : { true, false }) {
                if (stop.stop_requested())
                    return;
                (void)TranscriptCleanup::clean(sample, level, capitalizeFirst, true);
            }
    })
{
}

FormatterWarmUp::~FormatterWarmUp()
{
    stop();
}

void FormatterWarmUp::stop()
{
    // After a join the thread is no longer joinable, so the destructor has nothing left to do when
    // stop() was already called.
    if (thread_.joinable()) {
        thread_.request_stop();
        thread_.join();
    }
}

} // namespace sayloft
