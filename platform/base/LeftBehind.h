#pragma once
// Calls and jobs that came after the thread or worker meant to run them was gone (the quit).
#include <functional>

namespace sayloft::leftBehind {

// Keeps `call` unrun until the process ends. Freeing it instead would run the destructors of what
// it holds on the wrong thread, and a coroutine suspended in it can be neither resumed nor ended:
// kept, it is neither run nor reported as a leak. Any thread.
void keep(std::function<void()> call);

} // namespace sayloft::leftBehind
