// A serial queue with idle work: the worker waits on the work's descriptors between jobs, a
// posted job wakes it however it waits, and it never spins when the wait itself fails.
#include "platform/base/Async.h"

#include "support/NoFreeDescriptor.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <thread>

namespace sayloft {
namespace {

using namespace std::chrono_literals;

struct IdleCounts {
    std::atomic<int> runs { 0 };
};

SerialQueueIdle countingIdle(std::shared_ptr<IdleCounts> counts, std::function<std::vector<int>()> descriptors,
    std::optional<std::chrono::milliseconds> timeout = std::nullopt)
{
    return SerialQueueIdle {
        .descriptors = std::move(descriptors),
        .timeout = [timeout] { return timeout; },
        .work = [counts] { ++counts->runs; },
    };
}

// Whether `job` ran on `queue` within `seconds`.
bool runsWithin(SerialQueue& queue, double seconds)
{
    auto ran = std::make_shared<std::promise<void>>();
    auto done = ran->get_future();
    queue.post([ran] { ran->set_value(); });
    return done.wait_for(std::chrono::duration<double>(seconds)) == std::future_status::ready;
}

TEST(SerialQueueIdle, RunsTheWorkWhenADescriptorIsReadableAndOtherwiseWaits)
{
    const int signal = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    ASSERT_GE(signal, 0);
    auto counts = std::make_shared<IdleCounts>();
    auto idle = countingIdle(counts, [signal] { return std::vector<int> { signal }; });
    idle.work = [counts, signal] {
        uint64_t value = 0;
        [[maybe_unused]] const auto read = ::read(signal, &value, sizeof value);
        ++counts->runs;
    };
    {
        SerialQueue queue("com.sayloft.test.idle", idle);
        std::this_thread::sleep_for(200ms);
        const int quiet = counts->runs.load();
        EXPECT_LE(quiet, 1); // at most the first look, before the first wait
        const uint64_t one = 1;
        ASSERT_EQ(::write(signal, &one, sizeof one), static_cast<ssize_t>(sizeof one));
        const auto until = std::chrono::steady_clock::now() + 5s;
        while (counts->runs.load() == quiet && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(5ms);
        EXPECT_EQ(counts->runs.load(), quiet + 1);
        EXPECT_TRUE(runsWithin(queue, 5));
    }
    ::close(signal);
}

// The idle work is told to give way to a job, and to the queue's destruction.
TEST(SerialQueueIdle, IdleWorkIsToldToYieldToAJobAndToDestruction)
{
    struct Search {
        std::atomic<SerialQueue*> queue { nullptr };
        std::atomic<int> started { 0 };
        std::atomic<int> yielded { 0 };
    };
    auto search = std::make_shared<Search>();
    auto queue = std::make_unique<SerialQueue>("com.sayloft.test.yield",
        SerialQueueIdle {
            .descriptors = [] { return std::vector<int> {}; },
            .timeout = [] { return std::optional(std::chrono::milliseconds(0)); },
            .work =
                [search] {
                    SerialQueue* queue = search->queue.load();
                    if (queue == nullptr)
                        return;
                    ++search->started;
                    // A long search, giving way when asked.
                    const auto until = std::chrono::steady_clock::now() + 20s;
                    while (std::chrono::steady_clock::now() < until) {
                        if (queue->idleShouldYield()) {
                            ++search->yielded;
                            return;
                        }
                        std::this_thread::sleep_for(1ms);
                    }
                },
        });
    search->queue = queue.get();
    while (search->started.load() < 1)
        std::this_thread::sleep_for(1ms);
    EXPECT_TRUE(runsWithin(*queue, 1));
    EXPECT_EQ(search->yielded.load(), 1);

    while (search->started.load() < 2)
        std::this_thread::sleep_for(1ms);
    const auto start = std::chrono::steady_clock::now();
    queue.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - start, 1s);
    EXPECT_EQ(search->yielded.load(), 2);
}

// Without a wake descriptor (out of file descriptors when the queue was made) a job still starts.
TEST(SerialQueueIdle, AJobStartsWithoutAWakeDescriptor)
{
    auto counts = std::make_shared<IdleCounts>();
    // Made before the limit: with no descriptor free, UndefinedBehaviorSanitizer cannot check the
    // copy of a shared pointer and takes it for a fault.
    SerialQueueIdle idle = countingIdle(counts, [] { return std::vector<int> {}; });
    std::unique_ptr<SerialQueue> queue;
    ASSERT_TRUE(testing::withNoDescriptorFree(
        [&] { queue = std::make_unique<SerialQueue>("com.sayloft.test.nowake", std::move(idle)); }));

    EXPECT_TRUE(runsWithin(*queue, 2));
    const auto start = std::chrono::steady_clock::now();
    queue.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - start, 2s);
}

// A descriptor poll cannot watch (closed under the work's feet) makes the wait fail at once,
// every time: the worker slows down instead of running the work in a tight loop.
TEST(SerialQueueIdle, AFailingWaitDoesNotSpin)
{
    // A number no descriptor of this process has.
    constexpr int closed = 60000;
    ASSERT_EQ(::fcntl(closed, F_GETFD), -1);
    auto counts = std::make_shared<IdleCounts>();
    SerialQueue queue("com.sayloft.test.spin", countingIdle(counts, [] { return std::vector<int> { closed }; }));
    std::this_thread::sleep_for(500ms);
    // 50 ms between tries: some ten runs; a spinning worker makes hundreds of thousands.
    EXPECT_LT(counts->runs.load(), 40);
    EXPECT_TRUE(runsWithin(queue, 1));
}

} // namespace
} // namespace sayloft
