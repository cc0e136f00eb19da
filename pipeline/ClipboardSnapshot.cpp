#include "pipeline/ClipboardSnapshot.h"

namespace sayloft {

ClipboardSnapshot ClipboardSnapshot::capture(Pasteboard& pasteboard)
{
    ClipboardSnapshot snapshot;
    auto reading = pasteboard.beginReading();
    if (!reading)
        return snapshot;
    const int count = reading->itemCount();
    for (int item = 0; item < count; ++item) {
        PasteboardItem pairs;
        for (const auto& type : reading->types(item)) {
            if (auto data = reading->data(item, type))
                pairs.push_back({ type, std::move(*data) });
        }
        if (!pairs.empty())
            snapshot.items.push_back(std::move(pairs));
    }
    return snapshot;
}

bool ClipboardSnapshot::restore(Pasteboard& pasteboard) const
{
    if (isEmpty())
        return false;
    pasteboard.writeItems(items);
    return true;
}

} // namespace sayloft
