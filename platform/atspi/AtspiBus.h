#pragma once
// A connection of our own to the accessibility bus, spoken to in AT-SPI's D-Bus protocol with
// blocking calls. It is private (libdbus's dbus_connection_open_private) and no main loop ever
// watches it: only the thread that opened it reads or writes it, inside its own calls. So the
// GLib main context the application's event loop runs (and GTK's, under a GTK platform theme)
// never sees it, and the reader's thread never runs anything of GLib's.
// Every call gives up after the timeout given at opening; a failed call answers nothing.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

struct DBusConnection; // libdbus, kept out of this header
struct DBusMessage;

namespace sayloft {

// An element on the accessibility bus: the application's bus name and the element's path.
struct AtspiObject {
    std::string bus;
    std::string path;
    bool operator==(const AtspiObject&) const = default;
};

// The AT-SPI numbers the reader asks about (AtspiStateType and AtspiRole of the protocol).
namespace atspiProtocol {
constexpr uint32_t stateActive = 1;
constexpr uint32_t stateEditable = 7;
constexpr uint32_t stateFocused = 12;
constexpr uint32_t rolePasswordText = 40;
// A state set is an array of 32-bit words, bit n of the set in word n / 32.
bool hasState(const std::vector<uint32_t>& words, uint32_t state);
} // namespace atspiProtocol

class AtspiBus {
public:
    struct MessageUnref {
        void operator()(DBusMessage* message) const;
    };
    using Message = std::unique_ptr<DBusMessage, MessageUnref>;

    // The bus's address: AT_SPI_BUS_ADDRESS, or what the session bus's org.a11y.Bus tells.
    // Nothing when there is no such bus. Waits at most `timeoutMs` twice (hello, ask).
    static std::optional<std::string> address(int timeoutMs);
    // Connects and says hello to the bus at `address` within `timeoutMs`; nothing when that fails.
    static std::unique_ptr<AtspiBus> open(const std::string& address, int timeoutMs);
    ~AtspiBus();
    AtspiBus(const AtspiBus&) = delete;
    AtspiBus& operator=(const AtspiBus&) = delete;

    bool connected() const;
    // The desktop: the registry's root, whose children are the applications.
    static AtspiObject desktop();

    // org.a11y.atspi.Accessible
    std::optional<int32_t> childCount(const AtspiObject& object);
    std::optional<AtspiObject> childAt(const AtspiObject& object, int32_t index);
    std::optional<std::vector<uint32_t>> states(const AtspiObject& object);
    std::optional<uint32_t> role(const AtspiObject& object);
    std::optional<std::vector<std::string>> interfaces(const AtspiObject& object);
    // org.a11y.atspi.Text
    std::optional<int32_t> caretOffset(const AtspiObject& object);
    std::optional<int32_t> selectionCount(const AtspiObject& object);
    std::optional<std::pair<int32_t, int32_t>> selection(const AtspiObject& object, int32_t index);
    std::optional<std::string> text(const AtspiObject& object, int32_t start, int32_t end); // UTF-8

    // Drops the signals and stray messages that reached the connection meanwhile (nothing asks
    // for any, but the bus may still send a few: they would pile up unread).
    void discardIncoming();
    // The calls made since the last time this was asked.
    uint64_t takeCallCount() { return std::exchange(calls_, 0); }

private:
    AtspiBus(DBusConnection* connection, int timeoutMs);
    Message call(Message request); // counted
    DBusConnection* connection_;
    int timeoutMs_;
    uint64_t calls_ = 0;
};

} // namespace sayloft
