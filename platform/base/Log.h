#pragma once
// The application log: lines on stderr and in the systemd journal
// (identifier "com.sayloft", CATEGORY=dictation).
#include <string>
#include <string_view>

namespace sayloft::applog {

enum class Level { debug, normal, error };

void write(Level level, std::string_view message);

inline void debug(std::string_view message) { write(Level::debug, message); }
inline void info(std::string_view message) { write(Level::normal, message); }
inline void error(std::string_view message) { write(Level::error, message); }

// "true" / "false", the way the log prints booleans.
inline const char* boolText(bool value) { return value ? "true" : "false"; }

// Tests capture log lines instead of printing them; pass nullptr to restore.
using Sink = void (*)(Level, std::string_view);
void setSinkForTesting(Sink sink);

} // namespace sayloft::applog
