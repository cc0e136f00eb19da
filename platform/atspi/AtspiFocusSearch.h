#pragma once
// The search for the element holding the keyboard focus: the active window of every application
// on the desktop, asked for its focused elements where the application can tell in one call
// (AtspiBus::focusedWithin), walked depth first where it cannot. Every call it makes counts
// against the budget it is given (a call that fails or times out too): it starts no call past the
// budget's deadline nor beyond its calls, so a slow, hung or huge application ends it within the
// deadline plus one call.
// A search that ran out of budget goes on from where it stopped when given more, so that the
// reader's thread and a reading share one walk. AT-SPI thread.
#include "platform/atspi/AtspiBus.h"

#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace sayloft {

// What searches may spend, shared by every search it is given to.
struct AtspiSearchBudget {
    AtspiBus::Clock::time_point deadline;
    int calls = 0;
    // Asked between calls: true stops the search at once (the reader's thread has a job waiting).
    std::function<bool()> interrupted;

    bool exhausted() const;
    bool spend(); // false, spending nothing, once exhausted
};

struct AtspiFocusSearchResult {
    std::optional<AtspiObject> window;  // an active window of an accessible application
    std::optional<AtspiObject> element; // the focused element in it
    // Every application was looked at, and none passed by that had to be woken first.
    bool complete = false;
    // An application, or the registry naming one, left a call unanswered, and the application
    // was passed without being asked to wake: a walk taken up from a reading asks each only as
    // it comes to it. A later search asks it as it starts.
    bool leftUnasked = false;
};

class AtspiFocusSearch {
public:
    // Applications for which `skip` answers true are not walked.
    using Skip = std::function<bool(AtspiBus&, const AtspiObject& application)>;
    explicit AtspiFocusSearch(Skip skip = {}) : skip_(std::move(skip)) {}

    // How long a search waits for an application it wakes (AtspiBus::askToWake) before looking
    // at its windows. It asks every application not yet asked side by side as it starts, then
    // waits for each one's answer as it comes to it: many that never answer cost the search one
    // wait, not one each. A search whose budget leaves less time (a reading's) neither asks nor
    // waits: it passes the application's windows as they are and is not complete, so the thread
    // searches again.
    static constexpr int wakeTimeoutMs = 1000;
    // Focused elements asked of a window at most: a toolkit marks one, Qt a widget and its proxy.
    static constexpr int32_t focusedAsked = 8;

    // Goes on with the walk, spending from `budget`, until it finds the focus, has looked
    // everywhere, or the budget runs out.
    AtspiFocusSearchResult run(AtspiBus& bus, AtspiSearchBudget& budget);
    // It found the focus or looked everywhere: running it again starts nothing.
    bool finished() const { return finished_; }

    // The active window among `application`'s windows, or nothing.
    static std::optional<AtspiObject> activeWindowOf(
        AtspiBus& bus, AtspiSearchBudget& budget, const AtspiObject& application);

private:
    // One element on the way down: its children, asked once, and the next to visit.
    struct Step {
        AtspiObject node;
        bool statesAsked = false;
        std::optional<int32_t> children;
        int32_t next = 0;
    };
    // The application being looked at: its windows, and the one whose state is asked next.
    struct Walk {
        AtspiObject application;
        std::optional<int32_t> windows;
        bool wake = false; // it answered and has windows: woken before they are looked at
        int32_t nextWindow = 0;
        std::optional<AtspiObject> checking;
    };
    // The focused elements a window's application named, and the next whose states are asked.
    struct Named {
        std::vector<AtspiObject> elements;
        size_t next = 0;
        std::optional<AtspiObject> takingNoText; // the first focused one that takes no text
    };
    // One step of the walk, one call; false when the budget ran out before it.
    bool advance(AtspiBus& bus, AtspiSearchBudget& budget);
    // Whether the search may ask applications to wake and wait for them (the one place that
    // weighs the wake's wait against the budget).
    static bool mayWake(const AtspiSearchBudget& budget);
    // Asks the next application, in order, unless it was asked before; one call.
    void askNext(AtspiBus& bus);
    // The application's windows are looked at once it is woken, or passed unwoken.
    enum class WakeStep { woken, passed, cutShort };
    static WakeStep wake(AtspiBus& bus, AtspiSearchBudget& budget, const AtspiObject& application);
    void found(AtspiObject element);
    // One step through what the application named: one call, or none once all were looked at.
    void lookAtNamed(AtspiBus& bus, AtspiSearchBudget& budget);
    static Step step(AtspiObject node);

    std::optional<int32_t> applications_;
    int32_t nextApplication_ = 0;
    std::optional<int32_t> nextToAsk_; // while the applications are being asked, before the walk
    std::optional<Walk> application_;
    std::optional<AtspiObject> window_; // the active window being walked
    bool askNamed_ = false;             // its application is asked for the focused elements next
    std::optional<Named> named_;        // what it answered
    std::vector<Step> path_;            // from that window down
    // A focused element that takes no text, and its depth: Qt marks a widget and its focus proxy
    // focused, and a focused text element beneath is the one that has the keyboard.
    std::optional<std::pair<AtspiObject, size_t>> candidate_;
    AtspiFocusSearchResult result_;
    bool finished_ = false;
    bool wakePassed_ = false; // an application that had to be woken was not
    bool leftUnasked_ = false;
    Skip skip_;
};

} // namespace sayloft
