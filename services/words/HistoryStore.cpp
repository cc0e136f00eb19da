/*
 * Keeps a list of recent dictations, newest first as add builds it, stores it as JSON in the
 * settings and computes speaking-speed figures from it. Construction decodes the stored value and
 * drops what is too old or over the cap; add puts an item in front and prunes again. Both changes
 * to the list, add and clear, go through setItems for the signal and then save. Decoding is all or
 * nothing, and a value that fails it is handed to unreadable_, which save consults before
 * overwriting.
 */
#include "services/words/HistoryStore.h"

#include "platform/base/Clock.h"
#include "platform/base/JsonDate.h"
#include "platform/SettingsFile.h"
#include "services/common/SettingsKeys.h"
#include "services/words/WordCount.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>
#include <limits>

namespace sayloft {

HistoryStore::HistoryStore(SettingsFile& defaults) : defaults_(defaults)
{
    const QString key = QString::fromLatin1(settingKeys::recentHistory.name);
    std::vector<Item> decoded;
    if (auto data = defaults_.dataValue(key)) {
        if (auto items = decode(*data))
            decoded = std::move(*items);
        else
            unreadable_.noteUndecodable(key, *data);
    } else if (defaults_.contains(key)) {
        // Present but not data: as unreadable as a broken document.
        unreadable_.noteUndecodable(key, defaults_.jsonText(key).value_or(QByteArray()));
    }
    // pruned gets a copy, so decoded keeps its original size. Pruning only removes items, which
    // makes the size comparison enough to detect a change. An unreadable value gives zero on both
    // sides, so it is not overwritten at launch.
    items_ = pruned(decoded, clock().now());
    if (items_.size() != decoded.size())
        save();
}

// Neither prunes nor saves; callers do both where needed.
void HistoryStore::setItems(std::vector<Item> items)
{
    if (items == items_)
        return;
    items_ = std::move(items);
    emit itemsChanged();
}

void HistoryStore::save()
{
    unreadable_.setAsideBeforeWrite(defaults_);
    defaults_.setData(QString::fromLatin1(settingKeys::recentHistory.name), encode(items_));
}

void HistoryStore::clear()
{
    setItems({});
    // Writes even when the list was already empty, which also replaces a stored value that could
    // not be read.
    save();
}

void HistoryStore::add(Item item)
{
    std::vector<Item> next;
    next.reserve(items_.size() + 1);
    next.push_back(std::move(item));
    next.insert(next.end(), items_.begin(), items_.end());
    // With the new item in front, the cap pushes out those at the back. The age limit applies to
    // the new item as well.
    setItems(pruned(std::move(next), clock().now()));
    save();
}

// Filters without sorting: it keeps the first `cap` items that are young enough, so the input must
// be newest first for the newest to survive. An item exactly maxAgeSeconds old is kept.
std::vector<HistoryStore::Item> HistoryStore::pruned(std::vector<Item> items, double now)
{
    const double cutoff = now - maxAgeSeconds;
    std::vector<Item> kept;
    for (auto& item : items) {
        if (item.date >= cutoff)
            kept.push_back(std::move(item));
        if (kept.size() == static_cast<size_t>(cap))
            break;
    }
    return kept;
}

QByteArray HistoryStore::encode(const std::vector<Item>& items)
{
    QJsonArray array;
    for (const auto& item : items) {
        QJsonObject object;
        object.insert("id", item.id.toString(QUuid::WithoutBraces).toUpper());
        object.insert("text", item.text);
        object.insert("date", jsondate::toStored(item.date));
        // Unset optionals are left out, and decode reads a missing key back as unset.
        if (item.speechSeconds)
            object.insert("speechSeconds", *item.speechSeconds);
        if (item.processingSeconds)
            object.insert("processingSeconds", *item.processingSeconds);
        if (item.cleanup)
            object.insert("cleanup", *item.cleanup);
        if (item.spokenWordCount)
            object.insert("spokenWordCount", static_cast<qint64>(*item.spokenWordCount));
        array.append(object);
    }
    return QJsonDocument(array).toJson(QJsonDocument::Compact);
}

std::optional<std::vector<HistoryStore::Item>> HistoryStore::decode(const QByteArray& data)
{
    QJsonParseError error {};
    const QJsonDocument document = QJsonDocument::fromJson(data, &error);
    if (error.error != QJsonParseError::NoError || !document.isArray())
        return std::nullopt;
    std::vector<Item> items;
    for (const QJsonValue& value : document.array()) {
        if (!value.isObject())
            return std::nullopt;
        const QJsonObject object = value.toObject();
        const QUuid id = QUuid::fromString(object.value("id").toString());
        // The id, text and date are required; one row without them fails the whole list.
        if (id.isNull() || !object.value("text").isString() || !object.value("date").isDouble())
            return std::nullopt;
        Item item;
        item.id = id;
        item.text = object.value("text").toString();
        item.date = jsondate::fromStored(object.value("date").toDouble());
        // An optional key that is present with the wrong type fails the decode, as a strict decoder does.
        auto optionalDouble = [&](const char* key, std::optional<double>& out) {
            const QJsonValue v = object.value(key);
            // Missing and null both mean unset and succeed; a string such as "12" fails.
            if (v.isUndefined() || v.isNull())
                return true;
            if (!v.isDouble())
                return false;
            out = v.toDouble();
            return true;
        };
        if (!optionalDouble("speechSeconds", item.speechSeconds) || !optionalDouble("processingSeconds", item.processingSeconds))
            return std::nullopt;
        if (const QJsonValue v = object.value("cleanup"); !v.isUndefined() && !v.isNull()) {
            if (!v.isString())
                return std::nullopt;
            item.cleanup = v.toString();
        }
        if (const QJsonValue v = object.value("spokenWordCount"); !v.isUndefined() && !v.isNull()) {
            const double d = v.toDouble(std::numeric_limits<double>::quiet_NaN());
            // Accepts whole numbers only: 12.0 becomes 12, while 12.5 fails. The bound lies just
            // below 2^53, up to which a double holds every whole number exactly, so the cast loses
            // nothing. Negative counts pass here and are ignored by speedSummary.
            if (!v.isDouble() || !std::isfinite(d) || d != std::floor(d) || std::fabs(d) > 9.0e15)
                return std::nullopt;
            item.spokenWordCount = static_cast<int64_t>(d);
        }
        items.push_back(std::move(item));
    }
    return items;
}

std::optional<HistoryStore::SpeedSummary> HistoryStore::speedSummary(const std::vector<Item>& items)
{
    double words = 0, speech = 0, processing = 0;
    int64_t counted = 0;
    for (const auto& item : items) {
        // Without a spoken count, the text of a "medium" item is not used to stand for the words
        // spoken. An item with no cleanup value does not match and goes on.
        if (item.cleanup == QStringLiteral("medium") && !item.spokenWordCount)
            continue;
        int64_t itemWords = wordCount(item.text);
        // A positive spoken count takes precedence over counting the text; zero or less falls back
        // to the text.
        if (item.spokenWordCount && *item.spokenWordCount > 0)
            itemWords = *item.spokenWordCount;
        // The negated comparisons also reject NaN, which would otherwise spoil the sums. Zero
        // processing time is allowed, but zero speech time is not, as speech is the divisor.
        if (itemWords < 1 || !item.speechSeconds || !(*item.speechSeconds > 0) || !item.processingSeconds
            || !(*item.processingSeconds >= 0))
            continue;
        words += static_cast<double>(itemWords);
        speech += *item.speechSeconds;
        processing += *item.processingSeconds;
        ++counted;
    }
    if (counted == 0 || !(speech > 0))
        return std::nullopt;
    // The rate comes from the totals, so longer dictations weigh more. For 30 words in 10 s and 90
    // words in 50 s it is 120 * 60 / 60 = 120 words a minute, not the 144 that averaging 180 and
    // 108 would give.
    const double rate = words * 60.0 / speech;
    const double rounded = std::round(rate); // halves away from zero
    // Very short speech times can make the rate huge or infinite. The bound stays under the
    // int64_t maximum of about 9.22e18, beyond which the cast below would be undefined.
    if (!std::isfinite(rounded) || std::fabs(rounded) > 9.0e18)
        return std::nullopt;
    SpeedSummary summary;
    summary.wordsPerMinute = static_cast<int64_t>(rounded);
    // Uses the unrounded rate: 120 gives 3.0, and 100.4 gives 2.51 while wordsPerMinute shows 100.
    summary.timesFasterThanTyping = rate / 40.0;
    summary.averageProcessingSeconds = processing / static_cast<double>(counted);
    summary.dictationCount = counted;
    summary.wordCount = static_cast<int64_t>(words);
    return summary;
}

} // namespace sayloft
