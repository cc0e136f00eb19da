// Where the accessibility bus's address is looked for without an X display: the variable that
// names it, and the session bus where a window manager's autostart left no variable for it.
#include "platform/atspi/AtspiBusAddress.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

namespace sayloft {
namespace {

// Sets (or unsets, for nothing) the variables for one test and puts the old values back.
class Environment {
public:
    // Each old value is copied into a string before the variable changes, because the pointer from
    // getenv may no longer be valid after setenv.
    explicit Environment(const std::map<std::string, std::optional<std::string>>& values)
    {
        for (const auto& [name, value] : values) {
            const char* old = std::getenv(name.c_str());
            saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
            set(name, value);
        }
    }
    ~Environment()
    {
        for (const auto& [name, value] : saved_)
            set(name, value);
    }

private:
    static void set(const std::string& name, const std::optional<std::string>& value)
    {
        if (value)
            setenv(name.c_str(), value->c_str(), 1);
        else
            unsetenv(name.c_str());
    }
    // An empty optional means the variable was not set, which is kept apart from an empty string
    // so that the destructor unsets it again.
    std::map<std::string, std::optional<std::string>> saved_;
};

// A listening unix socket at `path`, as a session bus's would be.
class ListeningSocket {
public:
    explicit ListeningSocket(const std::string& path) : fd_(socket(AF_UNIX, SOCK_STREAM, 0))
    {
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        // The address starts zeroed and the last byte is left out of the copy, so the path stays
        // terminated.
        std::strncpy(address.sun_path, path.c_str(), sizeof(address.sun_path) - 1);
        // The checks stop at the first failure, and ok_ is true only once the socket is listening.
        // The constructor cannot use ASSERT, so the test asks ok().
        ok_ = fd_ >= 0 && bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0 && listen(fd_, 1) == 0;
    }
    // Closing the descriptor leaves the socket's file on disk; the test unlinks it.
    ~ListeningSocket()
    {
        if (fd_ >= 0)
            close(fd_);
    }
    bool ok() const { return ok_; }

private:
    int fd_;
    bool ok_ = false;
};

// DISPLAY is unset and the session bus address leads nowhere, so the expected address can come
// only from the variable.
TEST(AtspiBusAddress, TheVariableThatNamesTheBusComesFirst)
{
    Environment env({ { "AT_SPI_BUS_ADDRESS", "unix:path=/tmp/given" }, { "DISPLAY", std::nullopt },
        { "DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/session" } });
    EXPECT_EQ(atspiBusAddress::find(100), "unix:path=/tmp/given");
}

TEST(AtspiBusAddress, TheSessionBusIsFoundWithOrWithoutItsVariable)
{
    QTemporaryDir runtime;
    // A folder name with bytes an address must escape.
    const std::string folder = runtime.filePath("run dir,1").toStdString();
    ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
    const std::string socketPath = folder + "/bus";

    struct Case {
        const char* name;
        std::optional<std::string> variable;
        bool socketThere;
        std::optional<std::string> expected;
    };
    // In the escaped case the folder "run dir,1" becomes "run%20dir%2c1": the space is byte 20 and
    // the comma byte 2c in hex, while slashes stay. An unescaped comma would end the path, since
    // it separates the parts of a D-Bus address.
    const Case cases[] = {
        { "the variable wins", "unix:path=/run/user/1000/bus", true, "unix:path=/run/user/1000/bus" },
        { "without the variable: the runtime folder's bus, escaped", std::nullopt, true,
            "unix:path=" + runtime.filePath("run%20dir%2c1").toStdString() + "/bus" },
        { "no variable and no socket: none", std::nullopt, false, std::nullopt },
        { "an empty variable counts as none", "", false, std::nullopt },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::optional<ListeningSocket> socket;
        if (c.socketThere) {
            socket.emplace(socketPath);
            ASSERT_TRUE(socket->ok());
        }
        // Rebuilt for each case and undone at the end of the loop body, so one case's variables do
        // not reach the next.
        Environment env({ { "DBUS_SESSION_BUS_ADDRESS", c.variable }, { "XDG_RUNTIME_DIR", folder } });
        EXPECT_EQ(atspiBusAddress::sessionBus(), c.expected);
        socket.reset();
        // bind fails on a path that already exists, and the cases without a socket need the path
        // to be free.
        unlink(socketPath.c_str());
    }
}

// The name alone is not enough: a file exists at the expected path but is no socket, so no address
// may be given.
TEST(AtspiBusAddress, ARegularFileWhereTheBusWouldBeIsNoBus)
{
    QTemporaryDir runtime;
    QFile file(runtime.filePath("bus"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    Environment env({ { "DBUS_SESSION_BUS_ADDRESS", std::nullopt }, { "XDG_RUNTIME_DIR", runtime.path().toStdString() } });
    EXPECT_EQ(atspiBusAddress::sessionBus(), std::nullopt);
}

} // namespace
} // namespace sayloft
