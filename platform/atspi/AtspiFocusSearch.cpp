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

bool AtspiFocusSearch::mayWake(const AtspiSearchBudget& budget)
{
    return budget.deadline - AtspiBus::Clock::now() >= std::chrono::milliseconds(wakeTimeoutMs);
}

void AtspiFocusSearch::askNext(AtspiBus& bus)
{
    const auto application = bus.childAt(AtspiBus::desktop(), (*nextToAsk_)++);
    if (application && !bus.askedToWake(*application) && !(skip_ && skip_(bus, *application)))
        bus.askToWake(*application, wakeTimeoutMs);
}

AtspiFocusSearch::WakeStep AtspiFocusSearch::wake(
    AtspiBus& bus, AtspiSearchBudget& budget, const AtspiObject& application)
{
    if (bus.wakeWaited(application))
        return WakeStep::woken;
    // A reading cannot wait for the answer: it asks nothing, and the thread's search wakes it.
    if (!mayWake(budget) || (!bus.askedToWake(application) && !bus.askToWake(application, wakeTimeoutMs)))
        return WakeStep::passed;
    return bus.awaitWake(application, budget.interrupted) ? WakeStep::woken : WakeStep::cutShort;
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
    named_.reset();
    finished_ = true;
}

void AtspiFocusSearch::lookAtNamed(AtspiBus& bus, AtspiSearchBudget& budget)
{
    Named& named = *named_;
    if (named.next < named.elements.size()) {
        const AtspiObject& element = named.elements[named.next++];
        // Asked again: the answer may name one that lost the focus since.
        const auto states = bus.states(element);
        if (!states || !atspiProtocol::hasState(*states, atspiProtocol::stateFocused))
            return;
        if (atspiProtocol::hasState(*states, atspiProtocol::stateEditable))
            found(element);
        else if (!named.takingNoText)
            named.takingNoText = element;
        return;
    }
    ++budget.calls;
    if (named.takingNoText) {
        found(std::move(*named.takingNoText));
    } else {
        named_.reset();
        application_.reset(); // no focus in its active window: on to the next application
    }
}

AtspiFocusSearchResult AtspiFocusSearch::run(AtspiBus& bus, AtspiSearchBudget& budget)
{
    while (!finished_ && advance(bus, budget)) {
    }
    result_.complete = finished_ && !wakePassed_;
    result_.leftUnasked = leftUnasked_;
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
        if (mayWake(budget))
            nextToAsk_ = 0;
        return true;
    }
    // Before the walk, every application is asked to wake, all at once; each is waited for
    // when the walk comes to it.
    if (nextToAsk_) {
        if (*nextToAsk_ < *applications_ && bus.openWakes() < AtspiBus::maxOpenWakes && mayWake(budget)) {
            askNext(bus);
            return true;
        }
        nextToAsk_.reset();
        ++budget.calls;
        return true;
    }
    // The active window's application names its focused elements, or the window is walked.
    if (askNamed_) {
        askNamed_ = false;
        if (auto elements = bus.focusedWithin(*window_, focusedAsked))
            named_ = Named { std::move(*elements), 0, std::nullopt };
        else
            path_.push_back(step(*window_));
        return true;
    }
    if (named_) {
        lookAtNamed(bus, budget);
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
        const uint64_t unansweredBefore = bus.unansweredCalls();
        auto application = bus.childAt(desktop, nextApplication_++);
        leftUnasked_ = leftUnasked_ || bus.unansweredCalls() != unansweredBefore;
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
        const uint64_t unansweredBefore = bus.unansweredCalls();
        walk.windows = bus.childCount(walk.application).value_or(0);
        // One that does not answer is not waited for: the wait would hold the thread for nothing.
        walk.wake = *walk.windows > 0;
        leftUnasked_ = leftUnasked_
            || (bus.unansweredCalls() != unansweredBefore && !bus.askedToWake(walk.application));
        return true;
    }
    if (walk.wake) {
        const WakeStep step = wake(bus, budget, walk.application);
        if (step == WakeStep::cutShort)
            return true; // taken again when the search goes on
        walk.wake = false;
        wakePassed_ = wakePassed_ || step == WakeStep::passed;
        ++budget.calls; // the question, where one was asked, is not the walk's
        return true;
    }
    if (walk.checking) {
        const auto states = bus.states(*walk.checking);
        if (states && atspiProtocol::hasState(*states, atspiProtocol::stateActive)) {
            window_ = *walk.checking;
            if (!result_.window)
                result_.window = window_;
            if (bus.hasCollection(window_->bus))
                askNamed_ = true;
            else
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
