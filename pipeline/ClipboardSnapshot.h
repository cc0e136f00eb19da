#pragma once
// A copy of everything on the clipboard, kept across one auto-paste and written back after it.
#include "platform/Pasteboard.h"

#include <vector>

namespace sayloft {

struct ClipboardSnapshot {
    // Items and their pairs in the order the pasteboard reported them; never an item without pairs.
    std::vector<PasteboardItem> items;

    bool isEmpty() const { return items.empty(); }
    bool operator==(const ClipboardSnapshot&) const = default;

    // Reads every item and every type with its data; types without data are skipped and
    // items left with nothing are dropped. Runs on the capture queue.
    static ClipboardSnapshot capture(Pasteboard& pasteboard);
    // Clears the pasteboard and writes the items back; false (pasteboard untouched) when empty.
    bool restore(Pasteboard& pasteboard) const;
};

} // namespace sayloft
