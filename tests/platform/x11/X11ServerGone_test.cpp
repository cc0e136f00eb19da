// The reader's X connections when the X server goes (the session ends under Sayloft): each is
// let go at once, whether the closed socket was noticed first or a request met it.
#include "platform/x11/X11ActiveWindowWatch.h"
#include "support/PrivateXServer.h"

#include <QByteArray>
#include <gtest/gtest.h>

#include <poll.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <future>
#include <memory>

namespace sayloft {
namespace {

using namespace std::chrono_literals;

std::unique_ptr<X11ActiveWindowWatch> watchOn(const std::string& display)
{
    const QByteArray saved = qgetenv("DISPLAY");
    qputenv("DISPLAY", QByteArray::fromStdString(display));
    auto watch = X11ActiveWindowWatch::open();
    qputenv("DISPLAY", saved);
    return watch;
}

bool readableWithin(int fd, int ms)
{
    pollfd ready { fd, POLLIN, 0 };
    return ::poll(&ready, 1, ms) == 1;
}

// Ends the test process when `destroy` hangs: it would never end otherwise.
void destroyedPromptly(const std::function<void()>& destroy)
{
    auto destroyed = std::async(std::launch::async, destroy);
    EXPECT_EQ(destroyed.wait_for(2s), std::future_status::ready);
    if (destroyed.wait_for(5s) != std::future_status::ready)
        std::quick_exit(1);
}

// The watch wakes on the closed socket as on an event: it tells no change, offers its
// descriptor no more, and goes at once. Xlib never reads the closed socket: its handling of it
// releases the display's lock twice.
TEST(X11ActiveWindowWatch, AServerThatWentAwayIsLetGoAtOnce)
{
    testing::PrivateXServer server;
    ASSERT_FALSE(server.display().empty()) << "Xvfb did not start";
    auto watch = watchOn(server.display());
    ASSERT_TRUE(watch);
    const int fd = watch->fileDescriptor();
    ASSERT_GE(fd, 0);
    EXPECT_FALSE(watch->takeChanged());

    server.kill();
    ASSERT_TRUE(readableWithin(fd, 10'000));
    EXPECT_FALSE(watch->takeChanged());
    EXPECT_EQ(watch->fileDescriptor(), -1) << "a lost connection is no longer waited on";
    EXPECT_FALSE(watch->takeChanged());
    destroyedPromptly([&watch] { watch.reset(); });
}

// A request that meets the closed socket (the reader's look at the root window's bus address):
// Xlib's handling has left the display's lock broken, and closing the display through Xlib
// would wait on it for ever.
TEST(X11Connection, OneLostUnderARequestIsClosedAtOnce)
{
#if defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "Xlib's own handling releases the lock twice here, which ThreadSanitizer reports";
#endif
    testing::PrivateXServer server;
    ASSERT_FALSE(server.display().empty()) << "Xvfb did not start";
    const QByteArray saved = qgetenv("DISPLAY");
    qputenv("DISPLAY", QByteArray::fromStdString(server.display()));
    auto connection = X11Connection::open();
    qputenv("DISPLAY", saved);
    ASSERT_TRUE(connection);
    ASSERT_TRUE(connection->syncSucceeded());

    server.kill();
    EXPECT_FALSE(connection->syncSucceeded());
    EXPECT_TRUE(connection->lost());
    EXPECT_EQ(connection->rootText("AT_SPI_BUS"), std::nullopt);
    destroyedPromptly([&connection] { connection.reset(); });
}

} // namespace
} // namespace sayloft
