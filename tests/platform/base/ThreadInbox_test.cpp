// Calls handed to the main thread's loop from worker threads: each runs once, on the main
// thread, in its poster's order, also without a wake descriptor and under a loop of a call's own.
#include "platform/base/ThreadInbox.h"
#include "support/FakeClock.h"
#include "support/NoFreeDescriptor.h"

#include <QCoreApplication>
#include <QThread>
#include <QTimer>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace sayloft {
namespace {

struct Delivered {
    std::vector<std::vector<int>> byPoster;
    int offThread = 0;
};

// `posters` threads each post `calls` calls; each call carries a string made on its poster and
// freed where it runs, which is what ThreadSanitizer watches across the hand-over.
void postFromThreads(ThreadInbox& inbox, Delivered& delivered, int posters, int calls)
{
    delivered.byPoster.assign(static_cast<std::size_t>(posters), {});
    QThread* mainThread = QThread::currentThread();
    std::vector<std::thread> threads;
    for (int p = 0; p < posters; ++p)
        threads.emplace_back([&inbox, &delivered, mainThread, p, calls] {
            for (int i = 0; i < calls; ++i) {
                auto payload = std::make_unique<std::string>(std::to_string(i));
                inbox.post([&delivered, mainThread, p, payload = std::shared_ptr<std::string>(std::move(payload))] {
                    if (QThread::currentThread() != mainThread)
                        ++delivered.offThread;
                    delivered.byPoster[static_cast<std::size_t>(p)].push_back(std::stoi(*payload));
                });
            }
        });
    for (auto& thread : threads)
        thread.join();
}

std::vector<int> upTo(int count)
{
    std::vector<int> values;
    for (int i = 0; i < count; ++i)
        values.push_back(i);
    return values;
}

TEST(ThreadInbox, RunsEveryCallOnceOnItsThreadInEachPostersOrder)
{
    ThreadInbox inbox;
    Delivered delivered;
    constexpr int posters = 4;
    constexpr int calls = 200;
    postFromThreads(inbox, delivered, posters, calls);
    ASSERT_TRUE(testing::processEventsUntil([&] {
        for (const auto& values : delivered.byPoster)
            if (values.size() < calls)
                return false;
        return true;
    }));
    testing::processEvents();
    EXPECT_EQ(delivered.offThread, 0);
    for (const auto& values : delivered.byPoster)
        EXPECT_EQ(values, upTo(calls));
}

std::unique_ptr<ThreadInbox> makeInbox(bool wakeable);

// With no descriptor free the inbox cannot make its wake descriptor; its loop looks for calls
// on a timer instead, and they still run.
TEST(ThreadInbox, CallsRunWithoutAWakeDescriptor)
{
    auto inbox = makeInbox(false);
    ASSERT_TRUE(inbox);

    Delivered delivered;
    postFromThreads(*inbox, delivered, 2, 20);
    EXPECT_TRUE(testing::processEventsUntil(
        [&] { return delivered.byPoster[0].size() == 20 && delivered.byPoster[1].size() == 20; }, 2));
    EXPECT_EQ(delivered.byPoster[0], upTo(20));
}

// Makes an inbox with or without a wake descriptor.
std::unique_ptr<ThreadInbox> makeInbox(bool wakeable)
{
    if (wakeable)
        return std::make_unique<ThreadInbox>();
    // UndefinedBehaviorSanitizer checks the first call on each polymorphic type through a pipe;
    // with no descriptor free it takes the inbox's call on its timer for a fault. Meet it before.
    {
        QTimer first;
        first.start(1000);
    }
    std::unique_ptr<ThreadInbox> inbox;
    if (!testing::withNoDescriptorFree([&] { inbox = std::make_unique<ThreadInbox>(); }))
        return nullptr;
    return inbox;
}

// A call that runs a loop of its own (a dialog's) lets that loop run the calls behind it, those
// waiting already and those posted while it runs; otherwise one waiting on another would never
// end. Without a wake descriptor too, where the loop looks for calls on a timer, and no timer
// fires again inside its own slot.
TEST(ThreadInbox, ALoopInsideACallRunsTheCallsBehindIt)
{
    for (const bool wakeable : { true, false }) {
        for (const bool postedWhileRunning : { false, true }) {
            SCOPED_TRACE(std::string(wakeable ? "eventfd" : "no descriptor") + (postedWhileRunning ? ", posted inside" : ", waiting"));
            auto inbox = makeInbox(wakeable);
            ASSERT_TRUE(inbox);
            bool secondRan = false;
            bool secondRanInside = false;
            std::thread poster;
            const auto postSecond = [&] { inbox->post([&] { secondRan = true; }); };
            inbox->post([&] {
                if (postedWhileRunning)
                    poster = std::thread(postSecond);
                secondRanInside = testing::processEventsUntil([&] { return secondRan; }, 2);
            });
            if (!postedWhileRunning)
                std::thread(postSecond).join();
            EXPECT_TRUE(testing::processEventsUntil([&] { return secondRan; }, 5));
            if (poster.joinable())
                poster.join();
            testing::processEvents();
            EXPECT_TRUE(secondRanInside);
        }
    }
}

// The main thread's inbox goes with the application object while workers may still post to it:
// through an address, a call left waiting and a post after the inbox went are kept unrun, what
// they hold untouched (it was the gone thread's to release).
TEST(ThreadInbox, AnAddressOutlivesItsInboxAndKeepsWhatComesAfterUnrun)
{
    for (const bool wakeable : { true, false }) {
        SCOPED_TRACE(wakeable ? "eventfd" : "no descriptor");
        auto inbox = makeInbox(wakeable);
        ASSERT_TRUE(inbox);
        const InboxAddress address = inbox->address();
        auto waiting = std::make_shared<int>(0);
        address.post([waiting] { ++*waiting; }); // never run: the inbox goes first
        inbox.reset();

        auto late = std::make_shared<int>(0);
        bool posted = true;
        std::thread([&] { posted = address.post([late] { ++*late; }); }).join();
        EXPECT_FALSE(posted);
        testing::processEvents();
        EXPECT_EQ(*late, 0);
        EXPECT_EQ(*waiting, 0);
    }
}

} // namespace
} // namespace sayloft
