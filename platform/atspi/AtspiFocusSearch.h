#pragma once
// The search for the element holding the keyboard focus: the active window of every application
// on the desktop, walked depth first. Every call it makes counts against its limits (a call that
// fails or times out too): it starts no call past its deadline nor beyond its number of calls,
// so a slow, hung or huge application ends it within the deadline plus one call. AT-SPI thread.
#include "platform/atspi/AtspiBus.h"

#include <optional>

namespace sayloft {

struct AtspiFocusSearchResult {
    std::optional<AtspiObject> window;  // an active window of an accessible application
    std::optional<AtspiObject> element; // the focused element in it
};

class AtspiFocusSearch {
public:
    AtspiFocusSearch(AtspiBus& bus, AtspiBus::Clock::time_point deadline, int calls)
        : bus_(bus), deadline_(deadline), callsLeft_(calls)
    {
    }

    AtspiFocusSearchResult run();
    // The active window among `application`'s windows, or nothing.
    std::optional<AtspiObject> activeWindowOf(const AtspiObject& application);

private:
    bool exhausted() const;
    bool spend();
    std::optional<AtspiObject> focusedUnder(const AtspiObject& node);
    std::optional<int32_t> childCount(const AtspiObject& object);
    std::optional<AtspiObject> childAt(const AtspiObject& object, int32_t index);
    bool hasState(const AtspiObject& object, uint32_t state);

    AtspiBus& bus_;
    AtspiBus::Clock::time_point deadline_;
    int callsLeft_;
};

} // namespace sayloft
