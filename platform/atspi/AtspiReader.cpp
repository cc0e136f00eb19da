#include "platform/atspi/AtspiReader.h"

#include "platform/base/Log.h"

#include <QString>

#include <algorithm>
#include <chrono>
#include <climits>

namespace sayloft {
namespace {

using SteadyClock = std::chrono::steady_clock;

constexpr const char* textInterface = "org.a11y.atspi.Text";

bool hasState(AtspiBus& bus, const AtspiObject& object, uint32_t state)
{
    const auto words = bus.states(object);
    return words && atspiProtocol::hasState(*words, state);
}

// The search for the focused element: it stops at the deadline or after this many elements.
struct Search {
    SteadyClock::time_point deadline;
    int visitsLeft = 600;
    bool goOn() { return --visitsLeft >= 0 && SteadyClock::now() < deadline; }
};

// The focused element under `node`, or nothing.
std::optional<AtspiObject> findFocused(AtspiBus& bus, const AtspiObject& node, Search& search)
{
    if (!search.goOn())
        return std::nullopt;
    if (hasState(bus, node, atspiProtocol::stateFocused))
        return node;
    const int32_t count = bus.childCount(node).value_or(0);
    for (int32_t i = 0; i < count; ++i) {
        const auto child = bus.childAt(node, i);
        if (!child)
            continue;
        auto found = findFocused(bus, *child, search);
        if (found || search.visitsLeft < 0)
            return found;
    }
    return std::nullopt;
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
        const auto caret = bus_.caretOffset(element_);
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
        // AT-SPI counts characters (code points); the text comes as UTF-8 and is kept as UTF-16.
        return QString::fromStdString(*utf8).toStdU16String();
    }

private:
    AtspiBus& bus_; // the reader's: a text lives only inside its job, the bus is replaced only between jobs
    AtspiObject element_;
};

} // namespace

AtspiReader& AtspiReader::shared()
{
    // Never destroyed: a job may still be inside an AT-SPI call at exit.
    static AtspiReader* reader = new AtspiReader(AtspiBus::address);
    return *reader;
}

AtspiReader::AtspiReader(AddressLookup lookup) : lookup_(std::move(lookup)) {}
AtspiReader::~AtspiReader() = default;

void AtspiReader::prepare()
{
    if (bus_ && bus_->connected())
        return;
    // First use, or the bus went away (the desktop restarted it): connect again.
    bus_.reset();
    lastFocus_.reset();
    const auto address = lookup_(callTimeoutMs);
    if (address)
        bus_ = AtspiBus::open(*address, callTimeoutMs);
    if (!bus_) {
        if (!unavailableLogged_)
            applog::error("cursor context: the accessibility bus cannot be reached");
        unavailableLogged_ = true;
        return;
    }
    unavailableLogged_ = false;
}

void AtspiReader::settle()
{
    if (!bus_)
        return;
    callsMade_.fetch_add(bus_->takeCallCount(), std::memory_order_relaxed);
    bus_->discardIncoming();
}

std::optional<AtspiObject> AtspiReader::findFocusedElement(bool* activeWindowSeen)
{
    if (activeWindowSeen)
        *activeWindowSeen = false;
    if (!bus_)
        return std::nullopt;
    AtspiBus& bus = *bus_;
    // Only one window is active at a time, and a toolkit marks an element focused only while
    // its window is: both still so, the focus is where it was.
    if (lastFocus_) {
        if (hasState(bus, lastFocus_->window, atspiProtocol::stateActive)
            && hasState(bus, lastFocus_->element, atspiProtocol::stateFocused)) {
            if (activeWindowSeen)
                *activeWindowSeen = true;
            return lastFocus_->element;
        }
        lastFocus_.reset();
    }
    Search search { SteadyClock::now()
            + std::chrono::duration_cast<SteadyClock::duration>(std::chrono::duration<double>(searchSeconds)) };
    const AtspiObject desktop = AtspiBus::desktop();
    const int32_t applications = bus.childCount(desktop).value_or(0);
    // Only the active window of each application can hold the keyboard focus.
    for (int32_t a = 0; a < applications && search.goOn(); ++a) {
        const auto application = bus.childAt(desktop, a);
        if (!application)
            continue;
        const int32_t windows = bus.childCount(*application).value_or(0);
        for (int32_t w = 0; w < windows && search.goOn(); ++w) {
            const auto window = bus.childAt(*application, w);
            if (!window || !hasState(bus, *window, atspiProtocol::stateActive))
                continue;
            if (activeWindowSeen)
                *activeWindowSeen = true;
            if (auto focused = findFocused(bus, *window, search)) {
                lastFocus_ = Focus { *window, *focused };
                return focused;
            }
        }
    }
    return std::nullopt;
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
