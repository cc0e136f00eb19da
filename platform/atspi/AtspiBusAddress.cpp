/*
 * Finds the accessibility bus's address by trying sources in turn: find returns the first address
 * a step yields and goes on only when a step has nothing. An empty environment variable counts as
 * unset in every step. The first two steps yield the address itself, while sessionBus yields only
 * the session bus's, which find then has to question.
 */
#include "platform/atspi/AtspiBusAddress.h"

#include "platform/atspi/AtspiBus.h"
#include "platform/x11/X11Connection.h"

#include <sys/stat.h>

#include <cstdlib>

namespace sayloft::atspiBusAddress {
namespace {

std::optional<std::string> nonEmptyVariable(const char* name)
{
    const char* value = std::getenv(name);
    if (value == nullptr || *value == '\0')
        return std::nullopt;
    return std::string(value);
}

} // namespace

std::optional<std::string> fromEnvironment() { return nonEmptyVariable("AT_SPI_BUS_ADDRESS"); }

std::optional<std::string> fromRootWindow()
{
    if (!nonEmptyVariable("DISPLAY"))
        return std::nullopt;
    const auto connection = X11Connection::open();
    if (!connection)
        return std::nullopt;
    auto address = connection->rootText("AT_SPI_BUS");
    // An address with a NUL inside would be cut short wherever it is read as a C string, so it
    // counts as absent, like an empty one.
    if (address && (address->empty() || address->find('\0') != std::string::npos))
        return std::nullopt;
    return address;
}

std::optional<std::string> sessionBus()
{
    if (auto given = nonEmptyVariable("DBUS_SESSION_BUS_ADDRESS"))
        return given;
    // Where systemd's user session (and dbus-user-session) puts the session bus.
    const auto runtime = nonEmptyVariable("XDG_RUNTIME_DIR");
    if (!runtime)
        return std::nullopt;
    const std::string socket = *runtime + "/bus";
    struct stat info {};
    // Only an existing socket is answered: a missing one yields nothing instead of an address
    // nobody listens on.
    if (stat(socket.c_str(), &info) != 0 || !S_ISSOCK(info.st_mode))
        return std::nullopt;
    // D-Bus addresses escape every byte outside a small safe set.
    std::string escaped;
    // Unsigned, so that for bytes above 127 the index c >> 4 stays within 0 to 15: 0xc3 becomes
    // %c3, a space %20.
    for (const unsigned char c : socket) {
        const bool safe = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
            || c == '-' || c == '_' || c == '/' || c == '\\' || c == '.' || c == '*';
        if (safe) {
            escaped += static_cast<char>(c);
        } else {
            static constexpr char hex[] = "0123456789abcdef";
            escaped += '%';
            escaped += hex[c >> 4];
            escaped += hex[c & 0xf];
        }
    }
    return "unix:path=" + escaped;
}

std::optional<std::string> find(int timeoutMs)
{
    if (auto given = fromEnvironment())
        return given;
    if (auto published = fromRootWindow())
        return published;
    if (const auto session = sessionBus())
        return AtspiBus::askSessionBus(*session, timeoutMs);
    return std::nullopt;
}

} // namespace sayloft::atspiBusAddress
