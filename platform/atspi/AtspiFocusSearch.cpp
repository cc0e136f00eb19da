#include "platform/atspi/AtspiFocusSearch.h"

namespace sayloft {

bool AtspiSearchBudget::exhausted() const
{
    return calls <= 0 || AtspiBus::Clock::now() >= deadline || (interrupted && interrupted());
}

bool AtspiSearchBudget::spend()
{
    if (exhausted())
        return false;
    --calls;
    return true;
}

std::optional<AtspiObject> AtspiFocusSearch::activeWindowOf(
    AtspiBus& bus, AtspiSearchBudget& budget, const AtspiObject& application)
{
    const int32_t windows = (budget.spend() ? bus.childCount(application) : std::nullopt).value_or(0);
    for (int32_t w = 0; w < windows && budget.spend(); ++w) {
        const auto window = bus.childAt(application, w);
        if (!window || !budget.spend())
            continue;
        const auto states = bus.states(*window);
        if (states && atspiProtocol::hasState(*states, atspiProtocol::stateActive))
            return window;
    }
    return std::nullopt;
}

AtspiFocusSearch::Step AtspiFocusSearch::step(AtspiObject node)
{
    Step step;
    step.node = std::move(node);
    return step;
}

void AtspiFocusSearch::found(AtspiObject element)
{
    result_.element = std::move(element);
    result_.window = window_;
    path_.clear();
    finished_ = true;
}

AtspiFocusSearchResult AtspiFocusSearch::run(AtspiBus& bus, AtspiSearchBudget& budget)
{
    while (!finished_ && advance(bus, budget)) {
    }
    result_.complete = finished_ && !wakePassed_;
    return result_;
}

bool AtspiFocusSearch::advance(AtspiBus& bus, AtspiSearchBudget& budget)
{
    if (!budget.spend())
        return false;
    // Each branch makes one call.
    const AtspiObject desktop = AtspiBus::desktop();
    if (!applications_) {
        applications_ = bus.childCount(desktop).value_or(0);
        return true;
    }
    // Inside the active window: the next element, depth first.
    if (!path_.empty()) {
        Step& step = path_.back();
        if (!step.statesAsked) {
            step.statesAsked = true;
            const auto states = bus.states(step.node);
            if (states && atspiProtocol::hasState(*states, atspiProtocol::stateFocused)) {
                if (atspiProtocol::hasState(*states, atspiProtocol::stateEditable))
                    found(step.node);
                else if (!candidate_)
                    candidate_ = { step.node, path_.size() };
            }
            return true;
        }
        if (!step.children) {
            step.children = bus.childCount(step.node).value_or(0);
            return true;
        }
        if (step.next < *step.children) {
            if (const auto child = bus.childAt(step.node, step.next++))
                path_.push_back(AtspiFocusSearch::step(*child));
            return true;
        }
        // A step with every child seen costs no call: the next one is taken at once.
        ++budget.calls;
        path_.pop_back();
        // Nothing beneath the focused element takes text: it is the focus itself.
        if (candidate_ && path_.size() < candidate_->second)
            found(candidate_->first);
        else if (path_.empty())
            application_.reset(); // only one window of an application is active: on to the next
        return true;
    }
    if (!application_) {
        if (nextApplication_ >= *applications_) {
            ++budget.calls;
            finished_ = true;
            return true;
        }
        auto application = bus.childAt(desktop, nextApplication_++);
        if (application && skip_ && skip_(bus, *application))
            application.reset();
        if (application) {
            application_.emplace();
            application_->application = std::move(*application);
        }
        return true;
    }
    Walk& walk = *application_;
    if (!walk.windows) {
        const auto windows = bus.childCount(walk.application);
        walk.windows = windows.value_or(0);
        // One that does not answer is not woken: the wait would hold the thread for nothing.
        walk.wake = windows.value_or(0) > 0 && !bus.woken(walk.application);
        return true;
    }
    if (walk.wake) {
        walk.wake = false;
        if (budget.deadline - AtspiBus::Clock::now() >= std::chrono::milliseconds(wakeTimeoutMs)
            && bus.wake(walk.application, wakeTimeoutMs, budget.interrupted))
            return true;
        wakePassed_ = true;
        ++budget.calls;
        return true;
    }
    if (walk.checking) {
        const auto states = bus.states(*walk.checking);
        if (states && atspiProtocol::hasState(*states, atspiProtocol::stateActive)) {
            window_ = *walk.checking;
            if (!result_.window)
                result_.window = window_;
            path_.push_back(step(*window_));
        }
        walk.checking.reset();
        return true;
    }
    if (walk.nextWindow < *walk.windows) {
        walk.checking = bus.childAt(walk.application, walk.nextWindow++);
        return true;
    }
    ++budget.calls;
    application_.reset();
    return true;
}

} // namespace sayloft
