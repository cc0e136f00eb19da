#pragma once
// Where the desktop puts the accessibility bus's address, looked up in the order its own tools
// use: AT_SPI_BUS_ADDRESS, the X root window's AT_SPI_BUS property (which the bus launcher sets
// on X11), then org.a11y.Bus on the session bus, found at DBUS_SESSION_BUS_ADDRESS or, where
// that is unset (a window manager's autostart), at $XDG_RUNTIME_DIR/bus. Blocking.
#include <optional>
#include <string>

namespace sayloft::atspiBusAddress {

// Nothing when no step finds a bus. Asking the session bus may start the bus launcher:
// `timeoutMs` bounds its hello and its question each.
std::optional<std::string> find(int timeoutMs);

// The steps, for tests.
std::optional<std::string> fromEnvironment();
std::optional<std::string> fromRootWindow(); // nothing without an X display
std::optional<std::string> sessionBus();

} // namespace sayloft::atspiBusAddress
