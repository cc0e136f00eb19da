#pragma once
// Where the pipeline's support events go: the support event log (given by the composition
// root), or a test's list. Called on the thread of the component that records.
#include "services/support/SupportDiagnostics.h"

#include <functional>
#include <optional>

namespace sayloft {

// Records an event with an optional run number and value (the pipeline passes no milliseconds).
using EventRecorder = std::function<void(SupportDiagnostics::Event, std::optional<int> run, std::optional<int64_t> value)>;

} // namespace sayloft
