#include "platform/atspi/AtspiReader.h"

#include "platform/atspi/AtspiFocusSearch.h"
#include "platform/base/Log.h"

#include <QString>

#include <algorithm>
#include <chrono>
#include <climits>
#include <string>
#include <thread>

namespace sayloft {
namespace {

using Clock = AtspiBus::Clock;

constexpr const char* textInterface = "org.a11y.atspi.Text";

Clock::duration lasting(double seconds)
{
    return std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
}

// It found the focus but passed applications it has still to ask to wake: the thread searches
// again, and that search asks them as it starts.
bool foundLeavingSomeUnasked(const AtspiFocusSearchResult& found)
{
    return found.element && (!found.complete || found.leftUnasked);
}

bool hasState(AtspiBus& bus, const AtspiObject& object, uint32_t state)
{
    const auto words = bus.states(object);
    return words && atspiProtocol::hasState(*words, state);
}

class AtspiFocusedText final : public FocusedText {
public:
    AtspiFocusedText(AtspiBus& bus, AtspiObject element) : bus_(bus), element_(std::move(element)) {}

    std::optional<TextRange> selectedRange() override
    {
        const auto selections = bus_.selectionCount(element_);
        if (!selections)
            return std::nullopt;
        if (*selections > 0) {
            const auto range = bus_.selection(element_, 0);
            if (!range)
                return std::nullopt;
            const int32_t start = std::min(range->first, range->second);
            const int32_t end = std::max(range->first, range->second);
            if (end > start && start >= 0)
                return TextRange { start, end - start };
        }
        auto caret = bus_.caretOffset(element_);
        for (int again = 0; caret && *caret < 0 && again < AtspiReader::caretAskedAgain && !bus_.pastDeadline(); ++again) {
            std::this_thread::sleep_for(AtspiReader::caretAskAgainAfter);
            caret = bus_.caretOffset(element_);
        }
        if (!caret || *caret < 0)
            return std::nullopt;
        return TextRange { *caret, 0 };
    }

    std::optional<std::u16string> text(int64_t location, int64_t length) override
    {
        if (location < 0 || length < 1 || location + length > INT32_MAX)
            return std::nullopt;
        const auto utf8 = bus_.text(element_, static_cast<int32_t>(location), static_cast<int32_t>(location + length));
        if (!utf8)
            return std::nullopt;
        if (length == 1 && *utf8 == "\n" && chromiumsLastLine(location))
            return std::u16string();
        // AT-SPI counts characters (code points); the text comes as UTF-8 and is kept as UTF-16.
        // An application that answers more than was asked is cut to the range: what follows
        // the range would pass for the character before the caret.
        const QString text = QString::fromStdString(*utf8);
        qsizetype units = 0;
        for (int64_t points = 0; points < length && units < text.size(); ++points)
            units += (text.at(units).isHighSurrogate() && units + 1 < text.size()) ? 2 : 1;
        return text.first(units).toStdU16String();
    }

private:
    // Chromium ends the text of a field whose value ends in a line feed with one line feed more,
    // for the empty line the caret sits on: nothing follows a caret there, as in any editor.
    bool chromiumsLastLine(int64_t location)
    {
        const auto count = bus_.characterCount(element_);
        if (location < 1 || !count || location + 1 != *count)
            return false;
        return bus_.text(element_, static_cast<int32_t>(location - 1), static_cast<int32_t>(location)) == "\n"
            && bus_.toolkitName(element_.bus) == "Chromium";
    }

    AtspiBus& bus_; // the reader's: a text lives only inside its job, the bus is replaced only between jobs
    AtspiObject element_;
};

} // namespace

AtspiReader::AtspiReader(
    AddressLookup lookup, std::unique_ptr<ActiveWindowWatch> windows, std::optional<uint32_t> ownProcess)
    : lookup_(std::move(lookup))
    , ownProcess_(ownProcess)
    , windows_(std::move(windows))
    , queue_("com.sayloft.accessibility",
          SerialQueueIdle {
              .descriptors = [this] { return idleDescriptors(); },
              .timeout = [this] { return idleTimeout(); },
              .work = [this] { idle(); },
          })
{
}

AtspiReader::~AtspiReader() = default;

void AtspiReader::connectInBackground()
{
    queue_.post([this] {
        if (!bus_)
            connect(startupTimeoutMs, Clock::now() + std::chrono::milliseconds(3 * startupTimeoutMs));
    });
}

void AtspiReader::dropConnection()
{
    bus_.reset();
    focus_.reset();
    activeWindows_.clear();
    lastFocused_.clear();
    search_.reset();
    ownApplications_.clear();
}

void AtspiReader::connect(int stepTimeoutMs, Clock::time_point deadline, const std::function<bool()>& yielding)
{
    dropConnection();
    const auto stepMs = [&] {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
        return static_cast<int>(std::clamp<int64_t>(left, 0, stepTimeoutMs));
    };
    std::optional<std::string> address;
    if (stepMs() > 0)
        address = lookup_(stepMs());
    if (yielding && yielding())
        return; // still due: the reading connects itself, within its own deadline
    if (address && stepMs() > 0)
        bus_ = AtspiBus::open(*address, stepMs(), callTimeoutMs);
    if (!bus_) {
        if (!unavailableLogged_)
            applog::error("cursor context: the accessibility bus cannot be reached");
        unavailableLogged_ = true;
        idle_.unreachable(Clock::now());
        return;
    }
    unavailableLogged_ = false;
    idle_.connected(Clock::now());
}

void AtspiReader::takeAnnouncements()
{
    if (!bus_)
        return;
    const AtspiFocusEvents taken = bus_->takeFocusEvents(announcementsPerTake);
    for (const AtspiFocusEvent& event : taken.events) {
        if (event.gained) {
            focus_ = Focus { event.element, std::nullopt };
            idle_.focusAnnounced();
        } else if (focus_ && focus_->element == event.element) {
            focus_.reset();
        }
    }
    for (const std::string& application : taken.departed) {
        ownApplications_.forget(application);
        activeWindows_.forget(application);
        lastFocused_.forget(application);
    }
    // The rest of a flood waits for the next turn; a known focus is checked before it is used.
    if (taken.disconnected) {
        // The desktop restarted the bus: look for the new one now, not after a lost reading.
        dropConnection();
        idle_.lost(Clock::now());
    }
}

std::vector<int> AtspiReader::idleDescriptors() const
{
    std::vector<int> descriptors;
    if (bus_) {
        descriptors.push_back(bus_->fileDescriptor());
        for (const int fd : bus_->openWakeDescriptors())
            descriptors.push_back(fd);
    }
    if (windows_)
        descriptors.push_back(windows_->fileDescriptor());
    return descriptors;
}

std::optional<AtspiReader::Clock::time_point> AtspiReader::idleDueAt() const
{
    // Messages read during a reading's calls wait in the connection, not in the socket.
    if (bus_ && bus_->hasWaitingMessages())
        return Clock::now();
    std::optional<Clock::time_point> due = idle_.dueAt();
    if (bus_ && bus_->openWakes() > 0) {
        const auto look = Clock::now() + openWakesLookedAtEvery;
        due = std::min(due.value_or(look), look);
    }
    return due;
}

std::optional<std::chrono::milliseconds> AtspiReader::idleTimeout() const
{
    const auto due = idleDueAt();
    if (!due)
        return std::nullopt;
    return std::max(std::chrono::milliseconds(0), std::chrono::ceil<std::chrono::milliseconds>(*due - Clock::now()));
}

void AtspiReader::idle()
{
    // Read whether or not a bus is there: unread, the events would keep waking the thread.
    if (windows_ && windows_->takeChanged() && bus_) {
        idle_.windowChanged(Clock::now());
        search_.reset(); // a walk begun before the change may have passed the new window by
    }
    takeAnnouncements();
    if (bus_)
        bus_->settleWakes();
    if (!idle_.due(Clock::now()) || (bus_ && bus_->hasWaitingMessages()))
        return; // the rest of a flood first: the focus may be in it
    if (!bus_ && idle_.task() != AtspiIdleTask::reconnect)
        idle_.lost(Clock::now());
    const auto yielding = [this] { return queue_.idleShouldYield(); };
    const auto began = Clock::now();
    AtspiSearchBudget budget { began + lasting(idleSearchSeconds), idleSearchCalls, yielding };
    const char* looked = nullptr; // the check's or the search's end
    switch (idle_.task()) {
    case AtspiIdleTask::none:
        break;
    case AtspiIdleTask::reconnect:
        connect(callTimeoutMs, Clock::now() + std::chrono::milliseconds(idleReconnectMs), yielding);
        break;
    case AtspiIdleTask::checkFocus:
        looked = checkAfterChange(budget, yielding);
        break;
    case AtspiIdleTask::search:
        looked = searchWhileIdle(budget, yielding);
        break;
    }
    const uint64_t calls = bus_ ? bus_->takeCallCount() : 0;
    callsMade_.fetch_add(calls, std::memory_order_relaxed);
    if (looked) {
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - began).count();
        applog::debug("accessibility: between dictations the " + std::string(looked) + ", " + std::to_string(calls)
            + " calls in " + std::to_string(ms) + " ms");
    }
}

const char* AtspiReader::checkAfterChange(AtspiSearchBudget& budget, const std::function<bool()>& yielding)
{
    FocusCheck check = checkKnownFocus(budget);
    if (check == FocusCheck::refuted)
        check = recallFocus(budget);
    if (check == FocusCheck::undecided) {
        // Cut short by a reading, it stays due, and the focus it was checking is kept for the
        // reading. Left without an answer, it is checked again a moment later: a walk would ask
        // the same busy application many times over.
        if (yielding())
            return "check of the focus gave way to a dictation";
        idle_.checkUnanswered(Clock::now());
        return "check of the focus was left unanswered";
    }
    idle_.checked(check == FocusCheck::confirmed, Clock::now());
    if (check != FocusCheck::confirmed)
        return "check of the focus found it gone";
    backgroundLookups_.fetch_add(1, std::memory_order_relaxed);
    return "check of the focus confirmed it";
}

const char* AtspiReader::searchWhileIdle(AtspiSearchBudget& budget, const std::function<bool()>& yielding)
{
    const AtspiFocusSearchResult found = search(budget);
    const char* ended = found.element ? "search found the focus" : "search found no focus";
    if (!found.element && !found.complete) {
        // A walk a reading cut short goes on once the reading is done (the reading itself goes
        // on with it first); one that ran out of budget waits for the next change.
        if (yielding())
            return "search gave way to a dictation";
        search_.reset();
        idle_.searchGaveUp();
        ended = "search ran out of its budget";
    } else if (foundLeavingSomeUnasked(found)) {
        idle_.searchLeftUnasked(Clock::now());
        ended = "search found the focus, applications left to ask";
    }
    backgroundLookups_.fetch_add(1, std::memory_order_relaxed);
    return ended;
}

void AtspiReader::beginReading(Clock::time_point posted)
{
    const auto deadline = posted + lasting(readingSeconds);
    readingBudget_ = AtspiSearchBudget { posted + lasting(searchSeconds), searchCalls, {} };
    if (bus_)
        callsMade_.fetch_add(bus_->takeCallCount(), std::memory_order_relaxed); // not the reading's
    takeAnnouncements();
    if (!bus_)
        connect(callTimeoutMs, deadline);
    if (bus_)
        bus_->setDeadline(deadline);
}

void AtspiReader::endReading()
{
    if (!bus_)
        return;
    bus_->setDeadline(std::nullopt);
    const uint64_t calls = bus_->takeCallCount();
    callsMade_.fetch_add(calls, std::memory_order_relaxed);
    readingCalls_.fetch_add(calls, std::memory_order_relaxed);
}

AtspiReader::FocusCheck AtspiReader::checkKnownFocus(AtspiSearchBudget& budget, bool windowActive)
{
    if (!focus_)
        return FocusCheck::refuted;
    AtspiBus& bus = *bus_;
    const uint64_t unansweredBefore = bus.unansweredCalls();
    // A toolkit marks an element focused only while its window is active, and only one window
    // of an application is active at a time.
    const std::string& application = focus_->element.bus;
    if (!focus_->window) {
        if (const AtspiObject* known = activeWindows_.find(application))
            focus_->window = *known;
    }
    if (focus_->window && !windowActive && !(budget.spend() && hasState(bus, *focus_->window, atspiProtocol::stateActive)))
        focus_->window.reset();
    if (!focus_->window)
        focus_->window = AtspiFocusSearch::activeWindowOf(bus, budget, AtspiObject { application, atspiProtocol::rootPath });
    if (focus_->window)
        rememberActiveWindow(*focus_->window);
    std::optional<bool> confirmed = false;
    if (focus_->window) {
        confirmed = budget.spend() && hasState(bus, focus_->element, atspiProtocol::stateFocused);
        if (*confirmed)
            confirmed = withinWindow(focus_->element, *focus_->window, budget);
    }
    if (confirmed == true) {
        rememberFocus(focus_->element);
        return FocusCheck::confirmed;
    }
    // Calls the budget stopped, that failed at its end, or that got no answer in time (the
    // application busy a moment) tell nothing of the element.
    if (!confirmed || budget.exhausted() || bus.pastDeadline() || bus.unansweredCalls() != unansweredBefore)
        return FocusCheck::undecided;
    focus_.reset();
    return FocusCheck::refuted;
}

AtspiReader::FocusCheck AtspiReader::recallFocus(AtspiSearchBudget& budget)
{
    // After a switch back to an application, the element it last had focused most often has the
    // focus again: a call for each application's window, and a check, instead of a walk.
    for (const auto& [application, element] : lastFocused_) {
        const AtspiObject* window = activeWindows_.find(application);
        if (window == nullptr || (focus_ && focus_->element == element))
            continue;
        if (!budget.spend())
            return FocusCheck::undecided;
        if (hasState(*bus_, *window, atspiProtocol::stateActive)) {
            focus_ = Focus { element, *window };
            return checkKnownFocus(budget, true);
        }
    }
    return FocusCheck::refuted;
}

void AtspiReader::rememberFocus(const AtspiObject& element)
{
    lastFocused_.set(element.bus, element);
}

std::optional<bool> AtspiReader::withinWindow(
    const AtspiObject& element, const AtspiObject& window, AtspiSearchBudget& budget)
{
    // As a search would find it: a browser's hidden tab keeps its focused field, shown and all,
    // in a document cut off from the window.
    AtspiObject node = element;
    for (int depth = 0; depth < maxDepth; ++depth) {
        if (node == window)
            return true;
        if (!budget.spend())
            return std::nullopt;
        const auto parent = bus_->parent(node);
        if (!parent && (budget.exhausted() || bus_->pastDeadline()))
            return std::nullopt;
        if (!parent || parent->path == atspiProtocol::nullPath || parent->path == atspiProtocol::rootPath)
            return false;
        node = *parent;
    }
    return false;
}

bool AtspiReader::isOwnApplication(AtspiBus& bus, const AtspiObject& application)
{
    if (!ownProcess_)
        return false;
    if (const bool* known = ownApplications_.find(application.bus))
        return *known;
    const bool own = bus.processOf(application.bus) == ownProcess_;
    ownApplications_.set(application.bus, own);
    return own;
}

AtspiFocusSearch AtspiReader::newSearch()
{
    if (!ownProcess_)
        return AtspiFocusSearch();
    return AtspiFocusSearch(
        [this](AtspiBus& bus, const AtspiObject& application) { return isOwnApplication(bus, application); });
}

AtspiFocusSearchResult AtspiReader::search(AtspiSearchBudget& budget)
{
    // A walk the budget cut short goes on; one that found nothing after it was started may have
    // passed the focus by, so a fresh one follows while the budget lasts.
    const bool resumed = search_.has_value();
    if (!search_)
        search_.emplace(newSearch());
    AtspiFocusSearchResult found = search_->run(*bus_, budget);
    if (resumed) {
        // What a walk taken up again finds lay on its way when it was started: a browser's tab
        // switched away from since then is still on it, cut off from the window. So it counts only
        // as the known focus does, still focused in the active window's tree.
        FocusCheck check = FocusCheck::refuted;
        if (found.element) {
            focus_ = Focus { *found.element, found.window };
            check = checkKnownFocus(budget);
        }
        if (check == FocusCheck::undecided) {
            // Kept unconfirmed for the next look, which checks it first.
            search_.reset();
            return AtspiFocusSearchResult { found.window, std::nullopt, false };
        }
        if (check == FocusCheck::refuted && (found.element || found.complete)) {
            search_.emplace(newSearch());
            found = search_->run(*bus_, budget);
        }
    }
    if (search_->finished())
        search_.reset();
    if (found.window)
        rememberActiveWindow(*found.window);
    if (found.element) {
        focus_ = Focus { *found.element, found.window };
        rememberFocus(*found.element);
    }
    // A walk that passed an application unwoken leaves the thread's search due even where it
    // found the focus: woken, Chromium tells which of its windows is active (it announces
    // nothing, as nobody registers for its events), and that search finds its focus. So does
    // one that found it past an application it never asked, which did not answer.
    if (found.complete && !foundLeavingSomeUnasked(found))
        idle_.searched(found.element.has_value(), Clock::now());
    return found;
}

void AtspiReader::rememberActiveWindow(const AtspiObject& window)
{
    activeWindows_.set(window.bus, window);
}

std::optional<AtspiObject> AtspiReader::findFocusedElement(bool* activeWindowSeen)
{
    if (activeWindowSeen)
        *activeWindowSeen = false;
    if (!bus_)
        return std::nullopt;
    if (checkKnownFocus(readingBudget_) == FocusCheck::confirmed || recallFocus(readingBudget_) == FocusCheck::confirmed) {
        if (activeWindowSeen)
            *activeWindowSeen = true;
        applog::debug("accessibility: a dictation's reading confirmed the known focus");
        return focus_->element;
    }
    const AtspiFocusSearchResult found = search(readingBudget_);
    applog::debug(std::string("accessibility: a dictation's reading searched and ")
        + (found.element ? "found the focus" : found.complete ? "found no focus" : "ran out of its time"));
    if (activeWindowSeen)
        *activeWindowSeen = found.window.has_value();
    // A search cut short is taken up again between readings, with more room.
    if (!found.element && !found.complete)
        idle_.searchCutShort(Clock::now());
    return found.element;
}

FocusedEditability AtspiReader::focusedEditability()
{
    bool activeWindowSeen = false;
    const auto focused = findFocusedElement(&activeWindowSeen);
    if (!focused)
        // An application that tells the bus nothing (xterm, Tk) may well hold a text field.
        return activeWindowSeen ? FocusedEditability::notEditable : FocusedEditability::unknown;
    return hasState(*bus_, *focused, atspiProtocol::stateEditable) ? FocusedEditability::editable
                                                                    : FocusedEditability::notEditable;
}

std::unique_ptr<FocusedText> AtspiReader::focusedText()
{
    auto focused = findFocusedElement();
    if (!focused)
        return nullptr;
    // A password field gives nothing away, not even its length.
    const auto role = bus_->role(*focused);
    if (!role || *role == atspiProtocol::rolePasswordText)
        return nullptr;
    const auto interfaces = bus_->interfaces(*focused);
    if (!interfaces || std::find(interfaces->begin(), interfaces->end(), textInterface) == interfaces->end())
        return nullptr;
    return std::make_unique<AtspiFocusedText>(*bus_, std::move(*focused));
}

} // namespace sayloft
