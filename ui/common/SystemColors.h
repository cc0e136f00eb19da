#pragma once
// The desktop-neutral accent colours the recording indicator's dot uses, each with a light
// and a dark variant (the familiar system red, orange, yellow, green and blue).
// Constants: any thread.
#include "ui/common/NamedColors.h"

namespace sayloft::SystemColors {

inline constexpr NamedColor red { "systemRed", { 1.0, 0.231, 0.188 }, { 1.0, 0.271, 0.227 } };
inline constexpr NamedColor orange { "systemOrange", { 1.0, 0.584, 0.0 }, { 1.0, 0.624, 0.039 } };
inline constexpr NamedColor yellow { "systemYellow", { 1.0, 0.8, 0.0 }, { 1.0, 0.839, 0.039 } };
inline constexpr NamedColor green { "systemGreen", { 0.157, 0.804, 0.255 }, { 0.196, 0.843, 0.294 } };
inline constexpr NamedColor blue { "systemBlue", { 0.0, 0.478, 1.0 }, { 0.039, 0.518, 1.0 } };

} // namespace sayloft::SystemColors
