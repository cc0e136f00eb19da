/*
 * Wraps a non-blocking eventfd whose counter adds up signals until clear() reads it. Signals
 * before one clear() merge into one wake: three leave a count of 3, and a single read brings it
 * back to 0.
 */
#include "platform/base/WakeDescriptor.h"

#include "platform/base/Log.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

namespace sayloft {

WakeDescriptor::WakeDescriptor(const std::string& owner, const std::string& fallback)
    : fd_(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC))
{
    if (fd_ < 0)
        applog::error(owner + ": no wake descriptor (" + std::strerror(errno) + "); " + fallback);
}

WakeDescriptor::~WakeDescriptor()
{
    if (fd_ >= 0)
        ::close(fd_);
}

void WakeDescriptor::signal() const
{
    if (fd_ < 0)
        return;
    const uint64_t one = 1;
    // The result can be ignored: a full counter refuses the write, but the descriptor is then
    // readable already and the loop wakes anyway.
    [[maybe_unused]] const auto written = ::write(fd_, &one, sizeof one);
}

void WakeDescriptor::clear() const
{
    if (fd_ < 0)
        return;
    uint64_t count = 0;
    // With no signal pending the read fails at once rather than blocking the loop.
    [[maybe_unused]] const auto read = ::read(fd_, &count, sizeof count);
}

} // namespace sayloft
