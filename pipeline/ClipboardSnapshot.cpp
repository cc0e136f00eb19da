/*
 * Copies a clipboard item by item into memory and writes that copy back on request.
 */
#include "pipeline/ClipboardSnapshot.h"

namespace sayloft {

ClipboardSnapshot ClipboardSnapshot::capture(Clipboard& clipboard)
{
    ClipboardSnapshot snapshot;
    auto reading = clipboard.beginReading();
    // A reading that cannot begin gives the same empty snapshot as a clipboard without data, and
    // restore then writes nothing.
    if (!reading)
        return snapshot;
    const int count = reading->itemCount();
    for (int item = 0; item < count; ++item) {
        ClipboardItem pairs;
        for (const auto& type : reading->types(item)) {
            if (auto data = reading->data(item, type))
                pairs.push_back({ type, std::move(*data) });
        }
        if (!pairs.empty())
            snapshot.items.push_back(std::move(pairs));
    }
    return snapshot;
}

bool ClipboardSnapshot::restore(Clipboard& clipboard) const
{
    if (isEmpty())
        return false;
    clipboard.writeItems(items);
    return true;
}

} // namespace sayloft
