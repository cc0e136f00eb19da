#pragma once
// Where the pipeline's support events go: the shared support event log, or a test's list.
#include "services/SupportDiagnostics.h"

#include <functional>
#include <optional>

namespace sayloft {

// Records an event with an optional run number and value (the pipeline passes no milliseconds).
using EventRecorder = std::function<void(SupportDiagnostics::Event, std::optional<int> run, std::optional<int64_t> value)>;

inline EventRecorder sharedEventRecorder()
{
    return [](SupportDiagnostics::Event event, std::optional<int> run, std::optional<int64_t> value) {
        SupportDiagnostics::shared().record(event, run, std::nullopt, value);
    };
}

} // namespace sayloft
