#pragma once
// The word count of a dictation for the history and its speed figures: runs of characters
// between Unicode white space. Pure function, any thread.
#include <QString>

#include <cstdint>

namespace sayloft {

int64_t wordCount(const QString& text);

} // namespace sayloft
