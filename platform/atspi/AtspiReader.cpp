// libatspi (GLib) first: Qt's keyword macros must not see GLib's headers.
#include <atspi/atspi.h>

#include "platform/atspi/AtspiReader.h"

#include "platform/base/Log.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QString>
#include <QThread>

#include <chrono>
#include <optional>

namespace sayloft {
namespace {

using SteadyClock = std::chrono::steady_clock;

// Frees a GError and tells whether there was one.
bool failed(GError*& error)
{
    if (error == nullptr)
        return false;
    g_clear_error(&error);
    return true;
}

bool hasState(AtspiAccessible* accessible, AtspiStateType state)
{
    AtspiStateSet* set = atspi_accessible_get_state_set(accessible);
    if (set == nullptr)
        return false;
    const bool contains = atspi_state_set_contains(set, state);
    g_object_unref(set);
    return contains;
}

// The search for the focused element: it stops at the deadline or after this many elements.
struct Search {
    SteadyClock::time_point deadline;
    int visitsLeft = 600;
    bool goOn() { return --visitsLeft >= 0 && SteadyClock::now() < deadline; }
};

// The focused element under `node` (a new reference), or null.
AtspiAccessible* findFocused(AtspiAccessible* node, Search& search)
{
    if (!search.goOn())
        return nullptr;
    if (hasState(node, ATSPI_STATE_FOCUSED))
        return static_cast<AtspiAccessible*>(g_object_ref(node));
    GError* error = nullptr;
    const gint count = atspi_accessible_get_child_count(node, &error);
    if (failed(error))
        return nullptr;
    for (gint i = 0; i < count; ++i) {
        AtspiAccessible* child = atspi_accessible_get_child_at_index(node, i, &error);
        if (failed(error) || child == nullptr)
            continue;
        AtspiAccessible* found = findFocused(child, search);
        g_object_unref(child);
        if (found != nullptr || search.visitsLeft < 0)
            return found;
    }
    return nullptr;
}

class AtspiFocusedText final : public FocusedText {
public:
    explicit AtspiFocusedText(AtspiText* text) : text_(text) {}
    ~AtspiFocusedText() override { g_object_unref(text_); }

    std::optional<TextRange> selectedRange() override
    {
        GError* error = nullptr;
        const gint selections = atspi_text_get_n_selections(text_, &error);
        if (failed(error))
            return std::nullopt;
        if (selections > 0) {
            AtspiRange* range = atspi_text_get_selection(text_, 0, &error);
            if (failed(error) || range == nullptr)
                return std::nullopt;
            const gint start = std::min(range->start_offset, range->end_offset);
            const gint end = std::max(range->start_offset, range->end_offset);
            g_free(range);
            if (end > start && start >= 0)
                return TextRange { start, end - start };
        }
        const gint caret = atspi_text_get_caret_offset(text_, &error);
        if (failed(error) || caret < 0)
            return std::nullopt;
        return TextRange { caret, 0 };
    }

    std::optional<std::u16string> text(int64_t location, int64_t length) override
    {
        if (location < 0 || length < 1 || location + length > G_MAXINT)
            return std::nullopt;
        GError* error = nullptr;
        gchar* utf8 = atspi_text_get_text(
            text_, static_cast<gint>(location), static_cast<gint>(location + length), &error);
        if (failed(error) || utf8 == nullptr)
            return std::nullopt;
        // AT-SPI counts characters (code points); the text comes as UTF-8 and is kept as UTF-16.
        std::u16string text = QString::fromUtf8(utf8).toStdU16String();
        g_free(utf8);
        return text;
    }

private:
    AtspiText* text_;
};

} // namespace

struct AtspiReader::State {
    bool tried = false;
    bool available = false;
    GMainContext* context = nullptr; // GLib's default, once this thread owns it
};

namespace {

constexpr const char* qtGlibSwitch = "QT_NO_GLIB";
std::optional<QByteArray> qtGlibSwitchBefore;

// Whether the application's event loop runs GLib's default main context.
bool qtLoopRunsGlib()
{
    const QCoreApplication* application = QCoreApplication::instance();
    const QAbstractEventDispatcher* dispatcher = application ? application->thread()->eventDispatcher() : nullptr;
    return dispatcher != nullptr && dispatcher->inherits("QEventDispatcherGlib");
}

} // namespace

void AtspiReader::beforeApplication()
{
    if (qEnvironmentVariableIsSet(qtGlibSwitch))
        qtGlibSwitchBefore = qgetenv(qtGlibSwitch);
    qputenv(qtGlibSwitch, "1");
}

void AtspiReader::afterApplication()
{
    // Programs started later (a mail client, the relaunch) get the environment we were given.
    if (qtGlibSwitchBefore)
        qputenv(qtGlibSwitch, *qtGlibSwitchBefore);
    else
        qunsetenv(qtGlibSwitch);
}

AtspiReader& AtspiReader::shared()
{
    // Never destroyed: a job may still be inside an AT-SPI call at exit.
    static AtspiReader* reader = new AtspiReader();
    return *reader;
}

AtspiReader::AtspiReader() : state_(std::make_shared<State>()) {}

void AtspiReader::prepare()
{
    if (!state_->tried) {
        state_->tried = true;
        // Owning the context keeps every other thread from dispatching it. A Qt loop on GLib
        // may let go of it between two iterations, and then waits for it for ever: never try.
        if (qtLoopRunsGlib() || !g_main_context_acquire(g_main_context_default())) {
            applog::error("cursor context: GLib's default main context is run by another thread");
        } else {
            state_->context = g_main_context_default();
            const int status = atspi_init(); // 0: connected, 1: already, 2: no accessibility bus
            if (status == 0 || status == 1) {
                atspi_set_timeout(callTimeoutMs, callTimeoutMs);
                state_->available = true;
            } else {
                applog::error("cursor context: the accessibility bus cannot be reached");
            }
        }
    }
    settle();
}

void AtspiReader::settle()
{
    // Dispatch what arrived on our context since the last job (bounded).
    for (int i = 0; i < 256 && state_->context && g_main_context_iteration(state_->context, FALSE); ++i) {
    }
}

AtspiAccessible* AtspiReader::findFocusedElement(bool* activeWindowSeen)
{
    if (activeWindowSeen)
        *activeWindowSeen = false;
    if (!state_->available)
        return nullptr;
    Search search { SteadyClock::now()
            + std::chrono::duration_cast<SteadyClock::duration>(std::chrono::duration<double>(searchSeconds)) };
    AtspiAccessible* desktop = atspi_get_desktop(0);
    if (desktop == nullptr)
        return nullptr;
    GError* error = nullptr;
    AtspiAccessible* focused = nullptr;
    const gint applications = atspi_accessible_get_child_count(desktop, &error);
    if (failed(error)) {
        g_object_unref(desktop);
        return nullptr;
    }
    // Only the active window of each application can hold the keyboard focus.
    for (gint a = 0; a < applications && focused == nullptr && search.goOn(); ++a) {
        AtspiAccessible* application = atspi_accessible_get_child_at_index(desktop, a, &error);
        if (failed(error) || application == nullptr)
            continue;
        const gint windows = atspi_accessible_get_child_count(application, &error);
        if (failed(error)) {
            g_object_unref(application);
            continue;
        }
        for (gint w = 0; w < windows && focused == nullptr && search.goOn(); ++w) {
            AtspiAccessible* window = atspi_accessible_get_child_at_index(application, w, &error);
            if (failed(error) || window == nullptr)
                continue;
            if (hasState(window, ATSPI_STATE_ACTIVE)) {
                if (activeWindowSeen)
                    *activeWindowSeen = true;
                focused = findFocused(window, search);
            }
            g_object_unref(window);
        }
        g_object_unref(application);
    }
    g_object_unref(desktop);
    return focused;
}

FocusedEditability AtspiReader::focusedEditability()
{
    bool activeWindowSeen = false;
    AtspiAccessible* focused = findFocusedElement(&activeWindowSeen);
    if (focused == nullptr)
        // An application that tells the bus nothing (xterm, Tk) may well hold a text field.
        return activeWindowSeen ? FocusedEditability::notEditable : FocusedEditability::unknown;
    const bool editable = hasState(focused, ATSPI_STATE_EDITABLE);
    g_object_unref(focused);
    return editable ? FocusedEditability::editable : FocusedEditability::notEditable;
}

std::unique_ptr<FocusedText> AtspiReader::focusedText()
{
    AtspiAccessible* focused = findFocusedElement();
    if (focused == nullptr)
        return nullptr;
    GError* error = nullptr;

    // A password field gives nothing away, not even its length.
    const AtspiRole role = atspi_accessible_get_role(focused, &error);
    AtspiText* text = nullptr;
    if (!failed(error) && role != ATSPI_ROLE_PASSWORD_TEXT)
        text = atspi_accessible_get_text_iface(focused);
    g_object_unref(focused);
    if (text == nullptr)
        return nullptr;
    return std::make_unique<AtspiFocusedText>(text);
}

} // namespace sayloft
