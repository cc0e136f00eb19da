/*
 * Keeps the samples in a vector and mirrors it to one settings key as a JSON array. Construction
 * decodes that key, prunes the result and writes it back if anything was dropped. Later changes
 * edit a copy of the vector, swap it in through `setItems`, which emits the signal, and then call
 * `save`, so directly connected listeners run before the settings hold the change. Decoding is all
 * or nothing: one malformed sample rejects the whole array, and the raw value is then noted in
 * `unreadable_`.
 */
#include "feedback/FlaggedSampleStore.h"

#include "platform/base/Clock.h"
#include "platform/base/JsonDate.h"
#include "platform/SettingsFile.h"
#include "services/common/SettingsKeys.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cmath>

namespace sayloft {

namespace {

QString key() { return QString::fromLatin1(settingKeys::flaggedAccuracySamples.name); }

// These names are the stored form: renaming one would make `decode` reject an array saved with the
// old name, along with the other samples in it.
QString statusName(FlaggedSampleStore::Status status)
{
    switch (status) {
    case FlaggedSampleStore::Status::localOnly: return QStringLiteral("localOnly");
    case FlaggedSampleStore::Status::discarded: return QStringLiteral("discarded");
    case FlaggedSampleStore::Status::readyToSend: return QStringLiteral("readyToSend");
    }
    return QStringLiteral("localOnly");
}

std::optional<FlaggedSampleStore::Status> statusFromName(const QString& name)
{
    // Searching through `statusName` keeps both directions in agreement. A new status must join
    // this list too, or arrays saved with it will not decode.
    for (auto status : { FlaggedSampleStore::Status::localOnly, FlaggedSampleStore::Status::discarded,
             FlaggedSampleStore::Status::readyToSend })
        if (statusName(status) == name)
            return status;
    return std::nullopt;
}

QString uuidText(const QUuid& id) { return id.toString(QUuid::WithoutBraces).toUpper(); }

// A stored UUID: the hyphenated form only, either case.
std::optional<QUuid> uuidFrom(const QJsonValue& value)
{
    // The 36 characters are 32 hex digits and four hyphens, so the braced form, at 38, is refused.
    if (!value.isString() || value.toString().size() != 36)
        return std::nullopt;
    const QUuid id = QUuid::fromString(value.toString());
    // `fromString` signals failure with a null UUID, so only the text can tell a failed parse from
    // a null UUID that was written out.
    if (id.isNull() && value.toString() != QLatin1String("00000000-0000-0000-0000-000000000000"))
        return std::nullopt;
    return id;
}

// An optional string key: absent or null is no value; any other type fails the decode.
bool optionalString(const QJsonObject& object, const char* name, std::optional<QString>& out)
{
    const QJsonValue v = object.value(QLatin1String(name));
    if (v.isUndefined() || v.isNull())
        return true;
    if (!v.isString())
        return false;
    out = v.toString();
    return true;
}

} // namespace

FlaggedSampleStore::FlaggedSampleStore(SettingsFile& defaults) : defaults_(defaults)
{
    std::vector<Sample> decoded;
    if (auto data = defaults_.dataValue(key())) {
        if (auto samples = decode(*data))
            decoded = std::move(*samples);
        else
            unreadable_.noteUndecodable(key(), *data);
    } else if (defaults_.contains(key())) {
        // The key exists but holds something other than data, so its JSON text is noted instead.
        unreadable_.noteUndecodable(key(), defaults_.jsonText(key()).value_or(QByteArray()));
    }
    // `prune` gets a copy because the size of `decoded` is compared below. After an unreadable
    // value both lists are empty, so nothing is saved and the stored value stays until the first
    // change.
    items_ = prune(decoded, clock().now(), maxAgeDays, cap);
    if (items_.size() != decoded.size())
        save();
}

// The pointer leads into `items_`, which a later flag, discard or update can replace: use it at
// once and don't keep it. An unknown id gives null.
const FlaggedSampleStore::Sample* FlaggedSampleStore::sample(const QUuid& id) const
{
    auto found = std::find_if(items_.begin(), items_.end(), [&](const Sample& s) { return s.id == id; });
    return found == items_.end() ? nullptr : &*found;
}

void FlaggedSampleStore::setItems(std::vector<Sample> items)
{
    // An identical list emits nothing, though the callers still save afterwards.
    if (items == items_)
        return;
    items_ = std::move(items);
    emit itemsChanged();
}

void FlaggedSampleStore::save()
{
    // Must come before `setData`, which overwrites the key and with it any value the constructor
    // could not decode.
    unreadable_.setAsideBeforeWrite(defaults_);
    defaults_.setData(key(), encode(items_));
}

// Puts the new sample in front, so the cap pushes out the last one: with 40 stored, the list grows
// to 41 and `prune` stops after the first 40. Flagging the same history item twice makes two
// samples with different ids.
QUuid FlaggedSampleStore::flag(const HistoryStore::Item& item)
{
    const QString text = item.text.trimmed();
    Sample sample;
    sample.id = QUuid::createUuid();
    sample.createdAt = clock().now();
    sample.originalText = text;
    sample.redactedText = text;
    sample.historyID = item.id;
    sample.cleanup = item.cleanup;
    std::vector<Sample> next;
    next.reserve(items_.size() + 1);
    next.push_back(sample);
    next.insert(next.end(), items_.begin(), items_.end());
    setItems(prune(std::move(next), clock().now(), maxAgeDays, cap));
    save();
    return sample.id;
}

// Removes the sample outright instead of marking it `discarded`; a stored sample with that status
// is dropped by `prune` at load.
void FlaggedSampleStore::discard(const QUuid& id)
{
    auto found = std::find_if(items_.begin(), items_.end(), [&](const Sample& s) { return s.id == id; });
    if (found == items_.end())
        return;
    std::vector<Sample> next = items_;
    // `found` belongs to `items_`, so it is turned into an index before it is used on the copy.
    next.erase(next.begin() + (found - items_.begin()));
    setItems(std::move(next));
    save();
}

// The redacted text and note are always overwritten, whereas an absent optional leaves the stored
// value alone, so passing none cannot clear it. `createdAt` stays as it was: editing does not
// lengthen a sample's life.
void FlaggedSampleStore::update(const QUuid& id, const QString& redactedText, const QString& note,
    const std::optional<QString>& intendedText, const std::optional<QString>& destinationApp)
{
    auto found = std::find_if(items_.begin(), items_.end(), [&](const Sample& s) { return s.id == id; });
    if (found == items_.end())
        return;
    std::vector<Sample> next = items_;
    Sample& sample = next[static_cast<size_t>(found - items_.begin())];
    sample.redactedText = redactedText;
    sample.note = note;
    if (intendedText)
        sample.intendedText = intendedText;
    if (destinationApp)
        sample.destinationApp = destinationApp;
    setItems(std::move(next));
    save();
}

std::vector<FlaggedSampleStore::Sample> FlaggedSampleStore::prune(std::vector<Sample> samples, double now, int days, int limit)
{
    // Calendar days in local time, so a day across a clock change is still one day.
    double cutoff = now;
    // The bound keeps the milliseconds within a qint64: 9.0e15 seconds is 9.0e18 ms, below its
    // limit of about 9.22e18. Outside it, the cutoff stays at `now`.
    if (std::isfinite(now) && std::fabs(now) < 9.0e15) {
        const QDateTime local = QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(std::floor(now * 1000.0)));
        const QDateTime back = local.addDays(-static_cast<qint64>(days));
        // Adds back the part of a millisecond that `floor` removed: for 1000.0005 s, 1000000.5 ms
        // is floored to 1000000, and the remaining 0.5 ms returns as 0.0005 s.
        if (back.isValid())
            cutoff = static_cast<double>(back.toMSecsSinceEpoch()) / 1000.0 + (now * 1000.0 - std::floor(now * 1000.0)) / 1000.0;
    }
    std::vector<Sample> kept;
    for (auto& sample : samples) {
        // Counts kept samples, so expired or discarded ones use up no places. The input is not
        // sorted; newest first depends on the caller's order.
        if (static_cast<int>(kept.size()) >= limit)
            break;
        if (sample.createdAt >= cutoff && sample.status != Status::discarded)
            kept.push_back(std::move(sample));
    }
    return kept;
}

QByteArray FlaggedSampleStore::encode(const std::vector<Sample>& samples)
{
    QJsonArray array;
    for (const auto& sample : samples) {
        QJsonObject object;
        object.insert("id", uuidText(sample.id));
        object.insert("createdAt", jsondate::toStored(sample.createdAt));
        object.insert("originalText", sample.originalText);
        object.insert("redactedText", sample.redactedText);
        object.insert("note", sample.note);
        object.insert("status", statusName(sample.status));
        // An absent optional is left out rather than written as null, while a present but empty
        // string is written and so survives a reload as a value.
        if (sample.historyID)
            object.insert("historyID", uuidText(*sample.historyID));
        if (sample.intendedText)
            object.insert("intendedText", *sample.intendedText);
        if (sample.destinationApp)
            object.insert("destinationApp", *sample.destinationApp);
        if (sample.cleanup)
            object.insert("cleanup", *sample.cleanup);
        array.append(object);
    }
    return QJsonDocument(array).toJson(QJsonDocument::Compact);
}

// An empty array gives an empty list; none is kept for data that cannot be read, which the
// constructor treats differently.
std::optional<std::vector<FlaggedSampleStore::Sample>> FlaggedSampleStore::decode(const QByteArray& data)
{
    QJsonParseError error {};
    const QJsonDocument document = QJsonDocument::fromJson(data, &error);
    if (error.error != QJsonParseError::NoError || !document.isArray())
        return std::nullopt;
    std::vector<Sample> samples;
    for (const QJsonValue& value : document.array()) {
        if (!value.isObject())
            return std::nullopt;
        const QJsonObject object = value.toObject();
        const auto id = uuidFrom(object.value("id"));
        const QJsonValue created = object.value("createdAt");
        // A missing key yields an undefined value, which fails these type tests just as a wrong
        // type does.
        if (!id || !created.isDouble() || !std::isfinite(created.toDouble()) || !object.value("originalText").isString()
            || !object.value("redactedText").isString() || !object.value("note").isString()
            || !object.value("status").isString())
            return std::nullopt;
        const auto status = statusFromName(object.value("status").toString());
        if (!status)
            return std::nullopt;
        Sample sample;
        sample.id = *id;
        sample.createdAt = jsondate::fromStored(created.toDouble());
        sample.originalText = object.value("originalText").toString();
        sample.redactedText = object.value("redactedText").toString();
        sample.note = object.value("note").toString();
        sample.status = *status;
        if (const QJsonValue h = object.value("historyID"); !h.isUndefined() && !h.isNull()) {
            const auto historyID = uuidFrom(h);
            if (!historyID)
                return std::nullopt;
            sample.historyID = historyID;
        }
        if (!optionalString(object, "intendedText", sample.intendedText)
            || !optionalString(object, "destinationApp", sample.destinationApp)
            || !optionalString(object, "cleanup", sample.cleanup))
            return std::nullopt;
        samples.push_back(std::move(sample));
    }
    return samples;
}

} // namespace sayloft
