#pragma once

#include <functional>

namespace sayloft {

// The desktop ends a session by sending SIGTERM (or SIGHUP); Ctrl+C in a terminal sends SIGINT.
// Left to their default these kill the process before the exit work runs (the support log's
// flush, the instance lock), so they are turned into a call on the main thread instead.
namespace terminationSignals {

// Installs the handlers; `onSignal` runs on the thread that called this, from its event loop,
// once per signal received. Call once, from the main thread, after the application object exists.
void install(std::function<void(int signal)> onSignal);

} // namespace terminationSignals

} // namespace sayloft
