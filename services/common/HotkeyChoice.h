#pragma once
// The talk key: one of four modifier keys the user holds or taps to dictate.
// Plain enumeration and its stored strings; any thread.
#include <array>
#include <optional>
#include <string_view>

namespace sayloft {

// Stored as the raw string under "hotkey"; new cases go at the end so stored settings keep their meaning.
enum class HotkeyChoice { rightAlt, rightSuper, rightControl, fn };

inline constexpr std::array<HotkeyChoice, 4> allHotkeyChoices = {
    HotkeyChoice::rightAlt, HotkeyChoice::rightSuper, HotkeyChoice::rightControl, HotkeyChoice::fn};

inline constexpr std::string_view rawValue(HotkeyChoice choice)
{
    switch (choice) {
    case HotkeyChoice::rightAlt: return "rightOption";
    case HotkeyChoice::rightSuper: return "rightCommand";
    case HotkeyChoice::rightControl: return "rightControl";
    case HotkeyChoice::fn: return "fn";
    }
    return "rightOption";
}

// Exactly one of the four raw strings (letter case included); anything else gives no value.
inline constexpr std::optional<HotkeyChoice> hotkeyChoiceFromRaw(std::string_view raw)
{
    for (HotkeyChoice choice : allHotkeyChoices) {
        if (rawValue(choice) == raw)
            return choice;
    }
    return std::nullopt;
}

} // namespace sayloft
