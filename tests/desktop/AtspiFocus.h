#pragma once
// What a screen reader hears of another process: the name and role of the element that holds
// the FOCUSED state in the application's windows, and whether (and where) a text is showing,
// read over AT-SPI.
// Test thread only; each call walks the tree afresh.
#include <QRect>
#include <QString>

#include <atspi/atspi.h>

#include <functional>
#include <optional>

namespace sayloft::desktoptest {

struct FocusedElement {
    QString name;
    QString role;
};

namespace atspidetail {

inline bool hasState(AtspiAccessible* node, AtspiStateType state)
{
    AtspiStateSet* set = atspi_accessible_get_state_set(node);
    if (set == nullptr)
        return false;
    const bool contains = atspi_state_set_contains(set, state);
    g_object_unref(set);
    return contains;
}

inline QString taken(gchar* text)
{
    const QString result = QString::fromUtf8(text ? text : "");
    g_free(text);
    return result;
}

// The element under `node` that holds the FOCUSED state (a reference the caller releases), or
// null. `maxDepth` bounds the walk: a GTK 4 window nests its text view 16 levels deep.
inline AtspiAccessible* findFocusedNode(AtspiAccessible* node, int depth, int maxDepth)
{
    if (hasState(node, ATSPI_STATE_FOCUSED))
        return static_cast<AtspiAccessible*>(g_object_ref(node));
    if (depth > maxDepth)
        return nullptr;
    const gint count = atspi_accessible_get_child_count(node, nullptr);
    for (gint i = 0; i < count; ++i) {
        AtspiAccessible* child = atspi_accessible_get_child_at_index(node, i, nullptr);
        if (child == nullptr)
            continue;
        AtspiAccessible* found = findFocusedNode(child, depth + 1, maxDepth);
        g_object_unref(child);
        if (found != nullptr)
            return found;
    }
    return nullptr;
}

inline std::optional<FocusedElement> findFocused(AtspiAccessible* node, int depth)
{
    AtspiAccessible* focused = findFocusedNode(node, depth, 12);
    if (focused == nullptr)
        return std::nullopt;
    FocusedElement element { taken(atspi_accessible_get_name(focused, nullptr)),
        taken(atspi_accessible_get_role_name(focused, nullptr)) };
    g_object_unref(focused);
    return element;
}

// An element under `node` named `text`, of the role named `role` when one is given, and showing
// on the screen (a reference the caller releases), or null.
inline AtspiAccessible* findShowing(AtspiAccessible* node, const QString& text, const QString& role, int depth, int& visitsLeft)
{
    if (--visitsLeft < 0)
        return nullptr;
    if (taken(atspi_accessible_get_name(node, nullptr)) == text && hasState(node, ATSPI_STATE_SHOWING)
        && (role.isEmpty() || taken(atspi_accessible_get_role_name(node, nullptr)) == role))
        return static_cast<AtspiAccessible*>(g_object_ref(node));
    if (depth > 14)
        return nullptr;
    const gint count = atspi_accessible_get_child_count(node, nullptr);
    for (gint i = 0; i < count; ++i) {
        AtspiAccessible* child = atspi_accessible_get_child_at_index(node, i, nullptr);
        if (child == nullptr)
            continue;
        AtspiAccessible* found = findShowing(child, text, role, depth + 1, visitsLeft);
        g_object_unref(child);
        if (found != nullptr)
            return found;
    }
    return nullptr;
}

// The showing element named `text` (of the role named `role`, when given) of the application
// whose AT-SPI name contains `application` (a reference the caller releases), or null.
inline AtspiAccessible* showingElement(const QString& application, const QString& text, const QString& role = {})
{
    static const bool connected = atspi_init() != 2;
    if (!connected)
        return nullptr;
    AtspiAccessible* desktop = atspi_get_desktop(0);
    if (desktop == nullptr)
        return nullptr;
    AtspiAccessible* found = nullptr;
    const gint count = atspi_accessible_get_child_count(desktop, nullptr);
    for (gint a = 0; a < count && found == nullptr; ++a) {
        AtspiAccessible* app = atspi_accessible_get_child_at_index(desktop, a, nullptr);
        if (app == nullptr)
            continue;
        int visitsLeft = 4000;
        if (taken(atspi_accessible_get_name(app, nullptr)).contains(application, Qt::CaseInsensitive))
            found = findShowing(app, text, role, 0, visitsLeft);
        g_object_unref(app);
    }
    g_object_unref(desktop);
    return found;
}

} // namespace atspidetail

namespace atspidetail {

// `read` of the first application whose AT-SPI name contains `application` (case-insensitive) that
// gives something, or nothing when none does or the accessibility bus is missing.
template <typename T>
std::optional<T> readApplication(const QString& application, const std::function<std::optional<T>(AtspiAccessible*)>& read)
{
    static const bool connected = atspi_init() != 2;
    if (!connected)
        return std::nullopt;
    AtspiAccessible* desktop = atspi_get_desktop(0);
    if (desktop == nullptr)
        return std::nullopt;
    std::optional<T> result;
    const gint count = atspi_accessible_get_child_count(desktop, nullptr);
    for (gint a = 0; a < count && !result; ++a) {
        AtspiAccessible* app = atspi_accessible_get_child_at_index(desktop, a, nullptr);
        if (app == nullptr)
            continue;
        if (taken(atspi_accessible_get_name(app, nullptr)).contains(application, Qt::CaseInsensitive))
            result = read(app);
        g_object_unref(app);
    }
    g_object_unref(desktop);
    return result;
}

} // namespace atspidetail

// The focused element of the application whose AT-SPI name contains `application`
// (case-insensitive), or nothing when there is none or the accessibility bus is missing.
inline std::optional<FocusedElement> focusedElementOf(const QString& application)
{
    return atspidetail::readApplication<FocusedElement>(
        application, [](AtspiAccessible* app) { return atspidetail::findFocused(app, 0); });
}

// The whole text of the focused element of the application whose AT-SPI name contains
// `application` (what an editor's document holds), or nothing when no focused element has a text.
inline std::optional<QString> focusedTextOf(const QString& application)
{
    return atspidetail::readApplication<QString>(application, [](AtspiAccessible* app) -> std::optional<QString> {
        std::optional<QString> result;
        if (AtspiAccessible* focused = atspidetail::findFocusedNode(app, 0, 24)) {
            if (AtspiText* text = atspi_accessible_get_text_iface(focused)) {
                if (gchar* all = atspi_text_get_text(text, 0, -1, nullptr))
                    result = atspidetail::taken(all);
                g_object_unref(text);
            }
            g_object_unref(focused);
        }
        return result;
    });
}

// Whether the application whose AT-SPI name contains `application` shows an element named
// `text` (a label's text, the recording indicator's window named by what it says), of the role
// named `role` when one is given ("document web": a browser's page, named by its title).
inline bool showsText(const QString& application, const QString& text, const QString& role = {})
{
    AtspiAccessible* element = atspidetail::showingElement(application, text, role);
    if (element == nullptr)
        return false;
    g_object_unref(element);
    return true;
}

// Where that element sits on the screen, for a click on it; nothing when it is not showing.
inline std::optional<QRect> screenRectOf(const QString& application, const QString& text)
{
    AtspiAccessible* element = atspidetail::showingElement(application, text);
    if (element == nullptr)
        return std::nullopt;
    std::optional<QRect> rect;
    if (AtspiComponent* component = atspi_accessible_get_component_iface(element)) {
        if (AtspiRect* extents = atspi_component_get_extents(component, ATSPI_COORD_TYPE_SCREEN, nullptr)) {
            if (extents->width > 0 && extents->height > 0)
                rect = QRect(extents->x, extents->y, extents->width, extents->height);
            g_free(extents);
        }
        g_object_unref(component);
    }
    g_object_unref(element);
    return rect;
}

} // namespace sayloft::desktoptest
