#pragma once
// The kind of JSON value a settings key holds. Plain value; any thread.
namespace sayloft {

enum class SettingType { boolean, integer, real, string, array, data };

} // namespace sayloft
