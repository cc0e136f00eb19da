#include "platform/atspi/AtspiFocusSearch.h"

namespace sayloft {

bool AtspiFocusSearch::exhausted() const { return callsLeft_ <= 0 || AtspiBus::Clock::now() >= deadline_; }

bool AtspiFocusSearch::spend()
{
    if (exhausted())
        return false;
    --callsLeft_;
    return true;
}

std::optional<int32_t> AtspiFocusSearch::childCount(const AtspiObject& object)
{
    return spend() ? bus_.childCount(object) : std::nullopt;
}

std::optional<AtspiObject> AtspiFocusSearch::childAt(const AtspiObject& object, int32_t index)
{
    return spend() ? bus_.childAt(object, index) : std::nullopt;
}

bool AtspiFocusSearch::hasState(const AtspiObject& object, uint32_t state)
{
    if (!spend())
        return false;
    const auto words = bus_.states(object);
    return words && atspiProtocol::hasState(*words, state);
}

std::optional<AtspiObject> AtspiFocusSearch::focusedUnder(const AtspiObject& node)
{
    if (hasState(node, atspiProtocol::stateFocused))
        return node;
    const int32_t count = childCount(node).value_or(0);
    for (int32_t i = 0; i < count && !exhausted(); ++i) {
        if (const auto child = childAt(node, i)) {
            if (auto found = focusedUnder(*child))
                return found;
        }
    }
    return std::nullopt;
}

std::optional<AtspiObject> AtspiFocusSearch::activeWindowOf(const AtspiObject& application)
{
    const int32_t windows = childCount(application).value_or(0);
    for (int32_t w = 0; w < windows && !exhausted(); ++w) {
        const auto window = childAt(application, w);
        if (window && hasState(*window, atspiProtocol::stateActive))
            return window;
    }
    return std::nullopt;
}

AtspiFocusSearchResult AtspiFocusSearch::run()
{
    const AtspiObject desktop = AtspiBus::desktop();
    const int32_t applications = childCount(desktop).value_or(0);
    AtspiFocusSearchResult result;
    // Only the active window of an application can hold the keyboard focus.
    for (int32_t a = 0; a < applications && !exhausted(); ++a) {
        const auto application = childAt(desktop, a);
        if (!application)
            continue;
        auto window = activeWindowOf(*application);
        if (!window)
            continue;
        if (auto element = focusedUnder(*window))
            return { std::move(window), std::move(element) };
        if (!result.window)
            result.window = std::move(window);
    }
    return result;
}

} // namespace sayloft
