/*
 * Keeps the user's word replacements in memory and in the settings, and turns them, with up to two
 * bundled packs, into a compiled list that is applied to text. Stored JSON is decoded at
 * construction; add and remove build a new list, pass it through setEntries for the change signal,
 * then save. Compiling works from a Key, a snapshot of the entries and the two pack switches, on
 * the calling thread or on the queue. The same Key decides whether the one cached result still
 * fits, so changing the entries needs no cache reset.
 */
#include "services/words/CorrectionsDictionary.h"

#include "platform/base/Async.h"
#include "platform/base/Log.h"
#include "platform/base/Utf16.h"
#include "platform/SettingsFile.h"
#include "services/common/ResourcePaths.h"
#include "services/common/SettingsKeys.h"
#include "text/Text.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QCoreApplication>
#include <QPointer>

namespace sayloft {
namespace {

// Text enters the dictionary NFC-normalised, like the formatter's.
std::u16string toU16(const QString& s)
{
    return text::nfc(utf16View(s));
}

std::vector<Corrections::Phrase> loadPack(const QString& name)
{
    const QString path = resourcePath(name + QStringLiteral(".json"));
    QFile file(path);
    // An empty path counts as a missing file. Returning an empty pack lets the compile go on with
    // the remaining layers.
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly)) {
        applog::error("vocabulary pack missing name=" + name.toStdString());
        return {};
    }
    auto phrases = CorrectionsDictionary::decodePack(file.readAll());
    // A well-formed but empty array is logged too, since decodePack returns the same empty list
    // for it as for broken JSON.
    if (phrases.empty())
        applog::error("vocabulary pack empty or unreadable name=" + name.toStdString());
    return phrases;
}

} // namespace

CorrectionsDictionary::CorrectionsDictionary(SettingsFile& defaults)
    : defaults_(defaults), compileQueue_(std::make_unique<SerialQueue>("com.sayloft.corrections-compile")),
      alive_(std::make_shared<bool>(true))
{
    const QString key = QString::fromLatin1(settingKeys::correctionsDictionary.name);
    if (auto data = defaults_.dataValue(key)) {
        if (auto entries = decode(*data))
            entries_ = std::move(*entries);
        else
            unreadable_.noteUndecodable(key, *data);
    } else if (defaults_.contains(key)) {
        // Present but not data (a list written by hand, say): as unreadable as a broken
        // document, and kept aside before the next save replaces it.
        unreadable_.noteUndecodable(key, defaults_.jsonText(key).value_or(QByteArray()));
    }
}

CorrectionsDictionary::~CorrectionsDictionary()
{
    *alive_ = false;
}

// Changes memory only; the caller must call save to keep the list. Equality covers order and ids,
// so the same words under a new id count as a change.
void CorrectionsDictionary::setEntries(std::vector<Entry> entries)
{
    if (entries == entries_)
        return;
    entries_ = std::move(entries);
    emit entriesChanged();
}

void CorrectionsDictionary::add(const QString& wrong, const QString& right)
{
    const QString phrase = wrong.trimmed();
    const QString replacement = right.trimmed();
    if (phrase.isEmpty() || replacement.isEmpty())
        return;
    std::vector<Entry> next;
    // Duplicates are matched without regard to case: adding "Teh" drops an existing "teh" and puts
    // the new pair at the end with a fresh id.
    const QString lowered = phrase.toLower();
    for (const auto& entry : entries_) {
        if (entry.wrong.toLower() != lowered)
            next.push_back(entry);
    }
    next.push_back({ QUuid::createUuid(), phrase, replacement });
    setEntries(std::move(next));
    save();
}

void CorrectionsDictionary::remove(const QUuid& id)
{
    std::vector<Entry> next;
    for (const auto& entry : entries_) {
        if (entry.id != id)
            next.push_back(entry);
    }
    // An unknown id leaves the list equal, so no signal goes out, though save still writes.
    setEntries(std::move(next));
    save();
}

void CorrectionsDictionary::save()
{
    // Must come before setData, which replaces the stored value that could not be read.
    unreadable_.setAsideBeforeWrite(defaults_);
    defaults_.setData(QString::fromLatin1(settingKeys::correctionsDictionary.name), encode(entries_));
}

// Works from the key alone, so the worker can run it without touching entries_ or the cache.
std::vector<CorrectionsDictionary::CompiledCorrection> CorrectionsDictionary::build(const Key& key)
{
    std::vector<Corrections::Phrase> personal;
    personal.reserve(key.personal.size());
    for (const auto& entry : key.personal)
        personal.push_back({ toU16(entry.wrong), toU16(entry.right) });
    // A pack that is switched off is not loaded by this call. As the other branch is a temporary,
    // the ternary yields a copy of the pack, which the reference keeps alive until the function
    // ends.
    const auto& shared = key.shared ? sharedPack() : std::vector<Corrections::Phrase> {};
    const auto& developer = key.developer ? developerPack() : std::vector<Corrections::Phrase> {};
    return Corrections::compile(Corrections::layered(shared, developer, personal, key.shared, key.developer));
}

std::vector<CorrectionsDictionary::CompiledCorrection> CorrectionsDictionary::compiledCorrections(
    bool includingSharedPack, bool includingDeveloperPack)
{
    Key key { entries_, includingSharedPack, includingDeveloperPack };
    // There is one cache slot, so alternating between pack choices compiles each time. A
    // preparation still running for this key is not waited for.
    if (compiledCache_ && compiledCache_->first == key)
        return compiledCache_->second;
    auto result = build(key);
    compiledCache_ = std::make_pair(std::move(key), result);
    return result;
}

void CorrectionsDictionary::prepare(bool includingSharedPack, bool includingDeveloperPack)
{
    Key key { entries_, includingSharedPack, includingDeveloperPack };
    if (compiledCache_ && compiledCache_->first == key)
        return;
    if (preparingKey_ && *preparingKey_ == key)
        return;
    preparingKey_ = key;
    QPointer<CorrectionsDictionary> self(this);
    // The worker tests only whether alive_ still exists; self is read later on the application's
    // thread, where it is null if the dictionary has gone. alive_ is declared after compileQueue_
    // and so destroyed before it, which lets a job that ends during teardown see it expired.
    std::weak_ptr<bool> alive = alive_;
    compileQueue_->post([self, alive, key] {
        auto result = build(key);
        if (alive.expired())
            return;
        QMetaObject::invokeMethod(QCoreApplication::instance(), [self, key, result = std::move(result)]() mutable {
            if (self)
                self->storePrepared(std::move(result), key);
        }, Qt::QueuedConnection);
    });
}

void CorrectionsDictionary::storePrepared(std::vector<CompiledCorrection> result, const Key& key)
{
    // A newer request may have replaced preparingKey_ meanwhile; its mark must stay until its own
    // result arrives.
    if (preparingKey_ && *preparingKey_ == key)
        preparingKey_.reset();
    // A direct compile may have filled the cache for this key already, and is then kept. A result
    // for older entries matches a lookup only if the entries become the same again.
    if (!(compiledCache_ && compiledCache_->first == key))
        compiledCache_ = std::make_pair(key, std::move(result));
    emit prepared();
}

QString CorrectionsDictionary::apply(const std::vector<CompiledCorrection>& corrections, const QString& text)
{
    // With no corrections the text comes back exactly as given, without NFC normalisation.
    if (corrections.empty())
        return text;
    return toQString(Corrections::apply(corrections, toU16(text)));
}

QByteArray CorrectionsDictionary::encode(const std::vector<Entry>& entries)
{
    QJsonArray array;
    for (const auto& entry : entries) {
        QJsonObject object;
        object.insert("id", entry.id.toString(QUuid::WithoutBraces).toUpper());
        object.insert("wrong", entry.wrong);
        object.insert("right", entry.right);
        array.append(object);
    }
    return QJsonDocument(array).toJson(QJsonDocument::Compact);
}

// One bad row rejects the whole list, so the constructor treats the value as unreadable instead of
// losing that row at the next save. An empty array is a valid empty list, distinct from nullopt.
std::optional<std::vector<CorrectionsDictionary::Entry>> CorrectionsDictionary::decode(const QByteArray& data)
{
    QJsonParseError error {};
    const QJsonDocument document = QJsonDocument::fromJson(data, &error);
    if (error.error != QJsonParseError::NoError || !document.isArray())
        return std::nullopt;
    std::vector<Entry> entries;
    for (const QJsonValue& value : document.array()) {
        const QJsonObject object = value.toObject();
        const QUuid id = QUuid::fromString(object.value("id").toString());
        if (!value.isObject() || id.isNull() || !object.value("wrong").isString() || !object.value("right").isString())
            return std::nullopt;
        entries.push_back({ id, object.value("wrong").toString(), object.value("right").toString() });
    }
    return entries;
}

std::vector<Corrections::Phrase> CorrectionsDictionary::decodePack(const QByteArray& data)
{
    QJsonParseError error {};
    const QJsonDocument document = QJsonDocument::fromJson(data, &error);
    if (error.error != QJsonParseError::NoError || !document.isArray())
        return {};
    std::vector<Corrections::Phrase> phrases;
    for (const QJsonValue& value : document.array()) {
        const QJsonObject object = value.toObject();
        if (!value.isObject() || !object.value("wrong").isString() || !object.value("right").isString())
            return {}; // a malformed row makes the whole pack unreadable, as a strict decoder does
        // Normalised once here, so build converts only the personal entries.
        phrases.push_back({ toU16(object.value("wrong").toString()), toU16(object.value("right").toString()) });
    }
    return phrases;
}

const std::vector<Corrections::Phrase>& CorrectionsDictionary::sharedPack()
{
    // Loaded on first use, which may happen on the compile queue or the caller's thread; C++ lets
    // one thread initialise it while others wait. A failed load stays empty until the process
    // ends.
    static const std::vector<Corrections::Phrase> pack = loadPack(QStringLiteral("vocab-pack"));
    return pack;
}

const std::vector<Corrections::Phrase>& CorrectionsDictionary::developerPack()
{
    static const std::vector<Corrections::Phrase> pack = loadPack(QStringLiteral("vocab-pack-developer"));
    return pack;
}

} // namespace sayloft
