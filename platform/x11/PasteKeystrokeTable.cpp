#include "platform/x11/PasteKeystrokeTable.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <optional>
#include <string_view>
#include <utility>

namespace sayloft {
namespace {

using Entry = std::pair<std::string_view, PasteKeystroke>;

// WM_CLASS names and program names, lower case. Ctrl+Shift+V is the clipboard paste of VTE
// (GNOME Terminal, xfce4-terminal, LXTerminal, Tilix, Terminator, MATE Terminal, ...), Konsole,
// kitty, Alacritty, WezTerm, foot, st and QTerminal. xterm binds no key to the clipboard and
// pastes PRIMARY on Shift+Insert; so does urxvt, whose Ctrl+Shift starts its Unicode entry.
constexpr std::array table {
    Entry { "xterm", PasteKeystroke::shiftInsert },
    Entry { "uxterm", PasteKeystroke::shiftInsert },
    Entry { "urxvt", PasteKeystroke::shiftInsert },
    Entry { "urxvtc", PasteKeystroke::shiftInsert },
    Entry { "rxvt", PasteKeystroke::shiftInsert },
    Entry { "rxvt-unicode", PasteKeystroke::shiftInsert },
    Entry { "gnome-terminal", PasteKeystroke::controlShiftV },
    Entry { "gnome-terminal-server", PasteKeystroke::controlShiftV },
    Entry { "xfce4-terminal", PasteKeystroke::controlShiftV },
    Entry { "lxterminal", PasteKeystroke::controlShiftV },
    Entry { "tilix", PasteKeystroke::controlShiftV },
    Entry { "terminator", PasteKeystroke::controlShiftV },
    Entry { "mate-terminal", PasteKeystroke::controlShiftV },
    Entry { "sakura", PasteKeystroke::controlShiftV },
    Entry { "guake", PasteKeystroke::controlShiftV },
    Entry { "tilda", PasteKeystroke::controlShiftV },
    Entry { "roxterm", PasteKeystroke::controlShiftV },
    Entry { "kgx", PasteKeystroke::controlShiftV },
    Entry { "konsole", PasteKeystroke::controlShiftV },
    Entry { "yakuake", PasteKeystroke::controlShiftV },
    Entry { "qterminal", PasteKeystroke::controlShiftV },
    Entry { "kitty", PasteKeystroke::controlShiftV },
    Entry { "alacritty", PasteKeystroke::controlShiftV },
    Entry { "org.wezfurlong.wezterm", PasteKeystroke::controlShiftV },
    Entry { "wezterm", PasteKeystroke::controlShiftV },
    Entry { "wezterm-gui", PasteKeystroke::controlShiftV },
    Entry { "foot", PasteKeystroke::controlShiftV },
    Entry { "footclient", PasteKeystroke::controlShiftV },
    Entry { "st", PasteKeystroke::controlShiftV },
    Entry { "st-256color", PasteKeystroke::controlShiftV },
    Entry { "stterm", PasteKeystroke::controlShiftV },
};

// Classes that name a runtime or toolkit rather than the program: the executable decides.
constexpr std::array genericClasses { std::string_view("python"), std::string_view("python3"),
    std::string_view("java"), std::string_view("electron"), std::string_view("gjs"), std::string_view("wine") };

std::string lowered(std::string_view name)
{
    std::string out(name);
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

std::optional<PasteKeystroke> lookUp(std::string_view name)
{
    const std::string key = lowered(name);
    for (const auto& [entry, keystroke] : table) {
        if (entry == key)
            return keystroke;
    }
    return std::nullopt;
}

bool isGeneric(std::string_view name)
{
    const std::string key = lowered(name);
    return key.empty() || std::find(genericClasses.begin(), genericClasses.end(), key) != genericClasses.end();
}

} // namespace

PasteKeystroke pasteKeystrokeFor(const WindowIdentity& window)
{
    // The class name is the one a program's resources go by (XTerm also for uxterm); the
    // instance is what it was started as.
    for (const std::string* name : { &window.className, &window.instanceName }) {
        if (auto keystroke = lookUp(*name))
            return *keystroke;
    }
    if (isGeneric(window.className) && isGeneric(window.instanceName)) {
        if (auto keystroke = lookUp(window.executable))
            return *keystroke;
    }
    return PasteKeystroke::controlV;
}

} // namespace sayloft
