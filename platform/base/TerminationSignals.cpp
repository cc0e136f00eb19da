/*
 * Turns SIGTERM, SIGINT and SIGHUP into calls from the Qt event loop by way of a pipe. The signal
 * handler writes the signal number as one byte; a socket notifier on the read end wakes the loop,
 * which drains the pipe and calls the callback for each byte.
 */
#include "platform/base/TerminationSignals.h"

#include "platform/base/Log.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace sayloft::terminationSignals {

namespace {

int pipeFds[2] = { -1, -1 };

// Only async-signal-safe work here: the signal number goes down the pipe.
void onSignalReceived(int signal)
{
    // write() may change errno, which the interrupted code may be about to read.
    const int saved = errno;
    const unsigned char byte = static_cast<unsigned char>(signal);
    [[maybe_unused]] const ssize_t written = ::write(pipeFds[1], &byte, 1);
    errno = saved;
}

} // namespace

void install(std::function<void(int signal)> onSignal)
{
    if (pipeFds[0] >= 0)
        return;
    // Without a pipe no handler is installed, and the signals keep the action they had.
    if (::pipe2(pipeFds, O_CLOEXEC | O_NONBLOCK) != 0) {
        applog::error("termination signals: pipe failed: " + std::string(std::strerror(errno)));
        return;
    }
    auto* notifier = new QSocketNotifier(pipeFds[0], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [handler = std::move(onSignal)] {
        unsigned char byte = 0;
        // The read end does not block, so this ends once the pipe is empty instead of holding up
        // the event loop.
        while (::read(pipeFds[0], &byte, 1) == 1)
            handler(byte);
    });

    // Installed last, so that the pipe exists before a signal can reach the handler.
    struct sigaction action {};
    action.sa_handler = &onSignalReceived;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signal : { SIGTERM, SIGINT, SIGHUP })
        ::sigaction(signal, &action, nullptr);
}

} // namespace sayloft::terminationSignals
