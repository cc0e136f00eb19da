#pragma once
// A copy of everything on the clipboard, kept across one auto-paste and written back after it.
#include "platform/Clipboard.h"

#include <vector>

namespace sayloft {

struct ClipboardSnapshot {
    // Items and their pairs in the order the clipboard reported them; never an item without pairs.
    std::vector<ClipboardItem> items;

    bool isEmpty() const { return items.empty(); }
    bool operator==(const ClipboardSnapshot&) const = default;

    // Reads every item and every type with its data; types without data are skipped and
    // items left with nothing are dropped. Runs on the capture queue.
    static ClipboardSnapshot capture(Clipboard& clipboard);
    // Clears the clipboard and writes the items back; false (clipboard untouched) when empty.
    bool restore(Clipboard& clipboard) const;
};

} // namespace sayloft
