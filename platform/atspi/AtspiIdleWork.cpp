/*
 * Keeps a single pending task and its time, which the events reported by the owner replace or
 * clear. Reaching the bus starts a search and a change of window a check; a check that confirms
 * nothing leads to a search, and a fruitless search to another check until the delays are used up.
 * Reports that end a check or a search act only while that task is still pending, so a late one
 * cannot overwrite what was scheduled meanwhile.
 */
#include "platform/atspi/AtspiIdleWork.h"

#include <algorithm>
#include <iterator>

namespace sayloft {

std::optional<AtspiIdleWork::Clock::time_point> AtspiIdleWork::dueAt() const
{
    // at_ keeps its old time once a task is done, so task_ decides.
    if (task_ == AtspiIdleTask::none)
        return std::nullopt;
    return at_;
}

bool AtspiIdleWork::due(Clock::time_point now) const
{
    const auto at = dueAt();
    return at && now >= *at;
}

void AtspiIdleWork::schedule(AtspiIdleTask task, Clock::time_point at)
{
    task_ = task;
    at_ = at;
}

void AtspiIdleWork::connected(Clock::time_point now)
{
    reconnectDelay_ = reconnectInterval;
    // Zero keeps lookAgain from following this search with a check when it finds nothing.
    looksAfterChange_ = 0;
    schedule(AtspiIdleTask::search, now);
}

void AtspiIdleWork::unreachable(Clock::time_point now)
{
    // A desktop without the bus costs next to nothing.
    schedule(AtspiIdleTask::reconnect, now + reconnectDelay_);
    // The waits run 5, 10, 20, 40, 80 and 160 seconds, then stay at 300, since 320 is cut to it.
    reconnectDelay_ = std::min<Clock::duration>(reconnectDelay_ * 2, maxReconnectInterval);
}

void AtspiIdleWork::lost(Clock::time_point now)
{
    reconnectDelay_ = reconnectInterval;
    schedule(AtspiIdleTask::reconnect, now);
}

void AtspiIdleWork::windowChanged(Clock::time_point now)
{
    if (task_ == AtspiIdleTask::reconnect)
        return;
    // Index 0 is used up right here, so the next look takes index 1.
    looksAfterChange_ = 1;
    schedule(AtspiIdleTask::checkFocus, now + lookAgainAfter[0]);
}

void AtspiIdleWork::focusAnnounced()
{
    // A check after a change of window still runs: it learns the new window for the next switch.
    if (task_ == AtspiIdleTask::search)
        task_ = AtspiIdleTask::none;
}

void AtspiIdleWork::checked(bool confirmed, Clock::time_point now)
{
    if (task_ != AtspiIdleTask::checkFocus)
        return;
    if (confirmed)
        task_ = AtspiIdleTask::none;
    else
        schedule(AtspiIdleTask::search, now);
}

void AtspiIdleWork::checkUnanswered(Clock::time_point now)
{
    if (task_ == AtspiIdleTask::checkFocus && !lookAgain(now))
        schedule(AtspiIdleTask::search, now);
}

bool AtspiIdleWork::lookAgain(Clock::time_point now)
{
    // Zero means no change of window since connecting, 3 that every delay is used. From 1, the
    // further looks come 1000 and then 3000 ms after the attempt that failed.
    if (looksAfterChange_ == 0 || looksAfterChange_ >= std::size(lookAgainAfter))
        return false;
    schedule(AtspiIdleTask::checkFocus, now + lookAgainAfter[looksAfterChange_++]);
    return true;
}

void AtspiIdleWork::searched(bool found, Clock::time_point now)
{
    if (task_ != AtspiIdleTask::search)
        return;
    // A window just shown may not have built its tree, nor given a field the focus, yet.
    if (found || !lookAgain(now))
        task_ = AtspiIdleTask::none;
}

void AtspiIdleWork::searchCutShort(Clock::time_point now)
{
    // The search replaces even a check still waiting for its time, but not a reconnect.
    if (task_ != AtspiIdleTask::reconnect)
        schedule(AtspiIdleTask::search, now);
}

void AtspiIdleWork::searchLeftUnasked(Clock::time_point now)
{
    if (task_ == AtspiIdleTask::search)
        schedule(AtspiIdleTask::search, now + askAgainAfter);
}

void AtspiIdleWork::searchGaveUp()
{
    if (task_ == AtspiIdleTask::search)
        task_ = AtspiIdleTask::none;
}

} // namespace sayloft
