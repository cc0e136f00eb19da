#pragma once
// The key-value lines of one group of an INI-style text (XDG desktop entries, GTK's
// settings.ini). Lines are trimmed; a "[Group]" line starts a group; a line's key is what
// stands before its first "=" and its value what follows, both trimmed; lines without "="
// are skipped. Pure function, any thread.
#include <QString>

#include <utility>
#include <vector>

namespace sayloft::ini {

// The group's entries in file order (a key may repeat: later lines override for readers that
// keep the last one).
std::vector<std::pair<QString, QString>> groupEntries(const QString& text, const QString& group);

} // namespace sayloft::ini
