// Quits while a worker still has something to hand back to the main thread: the application
// object, and the main thread's inbox with it, goes first, then the worker finishes. Under
// AddressSanitizer a hop into the gone inbox is a report and a non-zero exit.
//   quit_with_hop_pending queue   a serial queue's result, awaited on the main thread
//   quit_with_hop_pending cancel  a cancellation of a sleep, from a worker
#include "platform/base/Async.h"

#include <QCoreApplication>

#include <cstdio>
#include <cstring>
#include <future>
#include <memory>
#include <thread>

using namespace sayloft;

namespace {

QCoro::Task<void> awaitJob(SerialQueue& queue, std::shared_future<void> released)
{
    std::function<int()> job = [released] {
        released.wait();
        return 1;
    };
    const int value = co_await queue.run<int>(std::move(job));
    std::printf("resumed with %d after the quit\n", value);
}

QCoro::Task<void> sleepLong(CancelToken token)
{
    co_await sleepFor(3600, token);
    std::printf("sleep resumed after the quit\n");
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2 || (std::strcmp(argv[1], "queue") != 0 && std::strcmp(argv[1], "cancel") != 0)) {
        std::fprintf(stderr, "usage: quit_with_hop_pending queue|cancel\n");
        return 2;
    }
    const bool queued = std::strcmp(argv[1], "queue") == 0;
    auto queue = std::make_unique<SerialQueue>("quit-test");
    std::promise<void> release;
    CancelToken token;
    {
        QCoreApplication app(argc, argv);
        if (queued)
            awaitJob(*queue, release.get_future().share());
        else
            sleepLong(token);
    }
    if (queued) {
        release.set_value();
        queue.reset(); // the job has run and handed its result back
    } else {
        std::thread([token] { token.cancel(); }).join();
    }
    return 0;
}
