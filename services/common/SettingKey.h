#pragma once
// One key of the settings file: its stored name, the kind of value it holds and what the
// application reads while it is absent. Plain constant value; any thread.
#include "services/common/SettingType.h"

#include <cstdint>
#include <string_view>
#include <variant>

namespace sayloft {

struct SettingKey {
    // No value: the key reads as empty (lists, data) or its value is made at first launch.
    using Default = std::variant<std::monostate, bool, int64_t, double, std::string_view>;

    const char* name; // exactly as stored
    SettingType type;
    Default fallback; // strings hold their stored form ("light", not the enumerator)

    constexpr bool defaultBool() const { return std::get<bool>(fallback); }
    constexpr std::string_view defaultString() const { return std::get<std::string_view>(fallback); }
};

} // namespace sayloft
