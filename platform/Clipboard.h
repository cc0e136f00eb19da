#pragma once
// The clipboard as the paste and restore logic sees it: a change count, writes that replace
// everything, and reads item by item. The X11 CLIPBOARD selection has a single item whose
// types are the targets its owner offers.
#include <QByteArray>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace sayloft {

struct ClipboardPair {
    std::string type; // a target name such as "UTF8_STRING" or "image/png"
    QByteArray data;
    bool operator==(const ClipboardPair&) const = default;
};
using ClipboardItem = std::vector<ClipboardPair>;

// One read of the clipboard's contents. Used on one worker thread at a time.
class ClipboardReading {
public:
    virtual ~ClipboardReading() = default;
    virtual int itemCount() = 0;
    virtual std::vector<std::string> types(int item) = 0;
    // Nothing when the owner gives no data for the type (refused, failed, too large, too slow).
    virtual std::optional<QByteArray> data(int item, const std::string& type) = 0;
};

class Clipboard {
public:
    virtual ~Clipboard() = default;

    // --- main thread ---
    // Grows by one or more with every change of the contents: our own writes and those of others.
    virtual int64_t changeCount() = 0;
    // Clears the clipboard and writes `text` as a plain string.
    virtual void writeString(const QString& text) = 0;
    // Clears the clipboard and writes every item.
    virtual void writeItems(const std::vector<ClipboardItem>& items) = 0;
    // Whether another application has fetched what our write with this change count put there.
    virtual bool wasFetched(int64_t changeCount) = 0;
    // Runs after another application fetched what one of our writes put there (given its
    // change count), once the request has been answered.
    virtual void setFetchObserver(std::function<void(int64_t changeCount)> observer) = 0;

    // --- any one thread at a time (the capture queue) ---
    virtual std::unique_ptr<ClipboardReading> beginReading() = 0;
};

} // namespace sayloft
