#pragma once
// Whether the latest dictation can be reviewed with the system Writing Tools. Linux desktops
// have no Writing Tools, so the answer is always unavailable and the review window does not
// exist. Pure functions; any thread.
#include <QString>

#include <optional>

namespace sayloft::WritingToolsReview {

inline bool isAvailable() { return false; }

// True only when Writing Tools are available and the text is present and not blank.
inline bool canReview(const std::optional<QString>& text, bool writingToolsAvailable)
{
    return writingToolsAvailable && text && !text->trimmed().isEmpty();
}

} // namespace sayloft::WritingToolsReview
