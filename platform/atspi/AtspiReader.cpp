#include "platform/atspi/AtspiReader.h"

#include "platform/atspi/AtspiBusAddress.h"
#include "platform/atspi/AtspiFocusSearch.h"
#include "platform/base/Log.h"

#include <QString>

#include <algorithm>
#include <chrono>
#include <climits>

namespace sayloft {
namespace {

using Clock = AtspiBus::Clock;

constexpr const char* textInterface = "org.a11y.atspi.Text";

Clock::time_point after(double seconds)
{
    return Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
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
        // An application that answers more than was asked is cut to the range: what follows
        // the range would pass for the character before the caret.
        const QString text = QString::fromStdString(*utf8);
        qsizetype units = 0;
        for (int64_t points = 0; points < length && units < text.size(); ++points)
            units += (text.at(units).isHighSurrogate() && units + 1 < text.size()) ? 2 : 1;
        return text.first(units).toStdU16String();
    }

private:
    AtspiBus& bus_; // the reader's: a text lives only inside its job, the bus is replaced only between jobs
    AtspiObject element_;
};

} // namespace

AtspiReader& AtspiReader::shared()
{
    // Never destroyed: a job may still be inside an AT-SPI call at exit.
    static AtspiReader* reader = new AtspiReader(atspiBusAddress::find);
    return *reader;
}

AtspiReader::AtspiReader(AddressLookup lookup) : lookup_(std::move(lookup)) {}
AtspiReader::~AtspiReader() = default;

void AtspiReader::connectInBackground()
{
    queue_.post([this] {
        if (!bus_)
            connect(startupTimeoutMs);
    });
}

void AtspiReader::connect(int timeoutMs)
{
    bus_.reset();
    focus_.reset();
    activeWindows_.clear();
    const auto address = lookup_(timeoutMs);
    if (address)
        bus_ = AtspiBus::open(*address, timeoutMs);
    if (!bus_) {
        if (!unavailableLogged_)
            applog::error("cursor context: the accessibility bus cannot be reached");
        unavailableLogged_ = true;
        return;
    }
    unavailableLogged_ = false;
}

void AtspiReader::beginReading()
{
    if (bus_) {
        const AtspiFocusEvents taken = bus_->takeFocusEvents();
        if (taken.disconnected) {
            // The desktop restarted the bus: connect again now, not after a lost reading.
            bus_.reset();
        } else {
            for (const AtspiFocusEvent& event : taken.events) {
                if (event.gained)
                    focus_ = Focus { event.element, std::nullopt };
                else if (focus_ && focus_->element == event.element)
                    focus_.reset();
            }
            // Announcements went unread: the last one read may not be the last one sent.
            if (taken.overflowed)
                focus_.reset();
        }
    }
    if (!bus_)
        connect(callTimeoutMs);
    if (bus_)
        bus_->setDeadline(after(readingSeconds));
}

void AtspiReader::endReading()
{
    if (!bus_)
        return;
    bus_->setDeadline(std::nullopt);
    callsMade_.fetch_add(bus_->takeCallCount(), std::memory_order_relaxed);
}

std::optional<AtspiObject> AtspiReader::confirmedFocus()
{
    if (!focus_)
        return std::nullopt;
    AtspiBus& bus = *bus_;
    // A toolkit marks an element focused only while its window is active, and only one window
    // is active at a time: both still so, the focus is where the application last said.
    const std::string& application = focus_->element.bus;
    if (!focus_->window) {
        if (const auto known = activeWindows_.find(application); known != activeWindows_.end())
            focus_->window = known->second;
    }
    if (focus_->window && !hasState(bus, *focus_->window, atspiProtocol::stateActive))
        focus_->window.reset();
    if (!focus_->window) {
        AtspiFocusSearch search(bus, after(searchSeconds), searchCalls);
        focus_->window = search.activeWindowOf(AtspiObject { application, atspiProtocol::rootPath });
    }
    if (focus_->window)
        rememberActiveWindow(*focus_->window);
    if (focus_->window && hasState(bus, focus_->element, atspiProtocol::stateFocused))
        return focus_->element;
    focus_.reset();
    return std::nullopt;
}

void AtspiReader::rememberActiveWindow(const AtspiObject& window)
{
    // Applications come and go under new names: a long session must not grow this without end.
    if (activeWindows_.size() >= 64 && !activeWindows_.contains(window.bus))
        activeWindows_.clear();
    activeWindows_[window.bus] = window;
}

std::optional<AtspiObject> AtspiReader::findFocusedElement(bool* activeWindowSeen)
{
    if (activeWindowSeen)
        *activeWindowSeen = false;
    if (!bus_)
        return std::nullopt;
    if (auto focused = confirmedFocus()) {
        if (activeWindowSeen)
            *activeWindowSeen = true;
        return focused;
    }
    AtspiFocusSearch search(*bus_, after(searchSeconds), searchCalls);
    AtspiFocusSearchResult found = search.run();
    if (activeWindowSeen)
        *activeWindowSeen = found.window.has_value();
    if (!found.element)
        return std::nullopt;
    if (found.window)
        rememberActiveWindow(*found.window);
    focus_ = Focus { *found.element, std::move(found.window) };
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
