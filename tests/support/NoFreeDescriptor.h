#pragma once
// Makes something while the process has no file descriptor free, to see it do without one.
#include <sys/resource.h>
#include <unistd.h>

#include <functional>

namespace sayloft::testing {

// Runs `make` with the descriptor limit lowered to the lowest free descriptor, so that every
// descriptor `make` asks for fails with EMFILE, then restores the limit. False when the limit
// could not be lowered or restored. UndefinedBehaviorSanitizer checks a type it meets for the
// first time through a pipe: what `make` calls should have been met before.
inline bool withNoDescriptorFree(const std::function<void()>& make)
{
    rlimit saved {};
    if (getrlimit(RLIMIT_NOFILE, &saved) != 0)
        return false;
    const int lowest = ::dup(0);
    if (lowest < 0)
        return false;
    ::close(lowest);
    rlimit tight = saved;
    tight.rlim_cur = static_cast<rlim_t>(lowest);
    if (setrlimit(RLIMIT_NOFILE, &tight) != 0)
        return false;
    make();
    return setrlimit(RLIMIT_NOFILE, &saved) == 0;
}

} // namespace sayloft::testing
