#pragma once
// Reads who the window with the keyboard focus is: the WM_CLASS of its top-level client
// window and, when the window runs on this machine, the program behind its _NET_WM_PID.
// Blocks for a few round trips on the caller's connection; use it on that connection's thread.
#include "platform/x11/PasteKeystrokeTable.h"
#include "platform/x11/X11Connection.h"

#include <optional>

namespace sayloft {

// Nothing when no window has the focus (or the one that had it is gone).
std::optional<WindowIdentity> focusedWindowIdentity(X11Connection& connection);

} // namespace sayloft
