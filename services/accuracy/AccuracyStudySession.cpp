/*
 * Creates self-test sessions, tells whether one can be resumed or is complete, and converts them
 * to and from JSON. A new session takes its phrases from the seed; decode gives either a session
 * with every required member read or none at all. The two text tables serve both directions of the
 * enum conversions, so the words written are the words looked up on reading. The seed bypasses
 * Qt's JSON numbers both ways: encoded splices its digits into the text, and topLevelUnsigned
 * reads them back from the raw bytes. Both completeness checks look phrase ids up as keys of the
 * results map.
 */
#include "services/accuracy/AccuracyStudySession.h"

#include "platform/base/JsonDate.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>
#include <limits>

namespace sayloft {
namespace {

// One row per enum value, searched by the lookups in both directions. A value without a row would
// be stored as an empty text, which microphoneClassFromRaw does not find, and decode would then
// refuse the whole session.
struct MicrophoneText {
    AccuracyMicrophoneClass value;
    // Must end in a NUL, because QString::fromLatin1 and QLatin1String read up to the terminator.
    const char* raw;
    const char* display;
};
// Stored sessions carry the other platform's name for the built-in microphone; it is kept
// byte for byte so they load, and never shown (the display text is ours).
constexpr char builtInRaw[] = {'B', 'u', 'i', 'l', 't', '-', 'i', 'n', ' ', 'M', 'a', 'c', ' ', 'm', 'i', 'c', 'r', 'o', 'p', 'h', 'o', 'n', 'e', '\0'};
constexpr MicrophoneText microphoneTexts[] = {
    {AccuracyMicrophoneClass::builtIn, builtInRaw, "Built-in computer microphone"},
    {AccuracyMicrophoneClass::headset, "Headset or earbuds", "Headset or earbuds"},
    {AccuracyMicrophoneClass::external, "External microphone", "External microphone"},
    {AccuracyMicrophoneClass::other, "Other microphone", "Other microphone"},
    {AccuracyMicrophoneClass::preferNot, "Prefer not to say", "Prefer not to say"},
};

// There is no separate display text here: displayText returns the raw one. Rewording a row for the
// user would therefore also stop sessions stored with the old words from loading.
struct NoiseText {
    AccuracyNoiseBand value;
    const char* raw;
};
constexpr NoiseText noiseTexts[] = {
    {AccuracyNoiseBand::quiet, "Quiet room"},
    {AccuracyNoiseBand::normal, "Normal room noise"},
    {AccuracyNoiseBand::noisy, "Noticeable background noise"},
    {AccuracyNoiseBand::preferNot, "Prefer not to say"},
};

// A JSON number that is a whole number within int's range.
std::optional<int> intMember(const QJsonObject& object, const char* name)
{
    // A missing member gives an undefined value, which is not a double, so absent and mistyped
    // members take the same way out.
    const QJsonValue value = object.value(QLatin1String(name));
    if (!value.isDouble())
        return std::nullopt;
    const double number = value.toDouble();
    // 3.0 passes, 3.5 fails because trunc gives 3, and 2147483648 lies above the maximum. The
    // range has to be settled before the cast, since converting an out-of-range double to int is
    // undefined behaviour.
    if (!std::isfinite(number) || std::trunc(number) != number || number < std::numeric_limits<int>::min()
        || number > std::numeric_limits<int>::max())
        return std::nullopt;
    return static_cast<int>(number);
}

std::optional<double> doubleMember(const QJsonObject& object, const char* name)
{
    const QJsonValue value = object.value(QLatin1String(name));
    if (!value.isDouble() || !std::isfinite(value.toDouble()))
        return std::nullopt;
    return value.toDouble();
}

std::optional<QString> stringMember(const QJsonObject& object, const char* name)
{
    const QJsonValue value = object.value(QLatin1String(name));
    if (!value.isString())
        return std::nullopt;
    return value.toString();
}

// The top-level member `name` of a JSON object text as an unsigned 64-bit integer: Qt's JSON
// reader keeps numbers as doubles, which cannot hold every seed.
std::optional<uint64_t> topLevelUnsigned(const QByteArray& json, const QByteArray& name)
{
    // The scan counts on JSON that has already parsed, as decode makes sure: strings close and
    // brackets balance. Depth 1 means directly inside the outermost object.
    int depth = 0;
    const qsizetype size = json.size();
    for (qsizetype k = 0; k < size; ++k) {
        const char c = json[k];
        if (c == '{' || c == '[') {
            ++depth;
        } else if (c == '}' || c == ']') {
            --depth;
        } else if (c == '"') {
            // Each string is consumed whole, so brackets inside a text never change the depth. The
            // inner loop leaves k on the closing quote, and the outer loop steps past it.
            const qsizetype start = k + 1;
            ++k;
            while (k < size && json[k] != '"') {
                // Steps over the escaped character as well; otherwise the quote in \" would end
                // the string early and the rest of the text would be read as structure.
                if (json[k] == '\\')
                    ++k;
                ++k;
            }
            // The name is compared as raw bytes, with no escapes decoded. A key of the same name
            // inside the results is at depth 2 or more and is passed over.
            if (depth != 1 || json.mid(start, k - start) != name)
                continue;
            qsizetype p = k + 1;
            while (p < size && (json[p] == ' ' || json[p] == '\t' || json[p] == '\n' || json[p] == '\r'))
                ++p;
            if (p >= size || json[p] != ':')
                continue; // a string value, not a key
            ++p;
            while (p < size && (json[p] == ' ' || json[p] == '\t' || json[p] == '\n' || json[p] == '\r'))
                ++p;
            uint64_t value = 0;
            qsizetype digits = 0;
            while (p < size && json[p] >= '0' && json[p] <= '9') {
                // 18446744073709551615 still fits. With a final 6 instead, 1844674407370955161
                // times 10 gives 18446744073709551610, and adding 6 overflows, so there is no
                // value rather than a wrapped seed.
                if (__builtin_mul_overflow(value, 10u, &value)
                    || __builtin_add_overflow(value, static_cast<uint64_t>(json[p] - '0'), &value))
                    return std::nullopt;
                ++p;
                ++digits;
            }
            // Only a plain integer: a fraction, an exponent or a sign is no seed.
            if (digits == 0 || (p < size && (json[p] == '.' || json[p] == 'e' || json[p] == 'E')))
                return std::nullopt;
            return value;
        }
    }
    return std::nullopt;
}

// The member names have to match those in decodedResult, which requires all ten of them.
QJsonObject encodedResult(const AccuracyStoredResult& result)
{
    QJsonArray missed;
    for (int position : result.missedReferencePositions)
        missed.append(position);
    return QJsonObject{
        {"phraseID", result.phraseID},
        {"category", result.category},
        {"referenceWords", result.referenceWords},
        {"substitutions", result.substitutions},
        {"deletions", result.deletions},
        {"insertions", result.insertions},
        {"hits", result.hits},
        {"elapsedMs", result.elapsedMs},
        {"fallbackUsed", result.fallbackUsed},
        {"missedReferencePositions", missed},
    };
}

std::optional<AccuracyStoredResult> decodedResult(const QJsonValue& value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    AccuracyStoredResult result;
    const auto phraseID = stringMember(object, "phraseID");
    const auto category = stringMember(object, "category");
    const auto referenceWords = intMember(object, "referenceWords");
    const auto substitutions = intMember(object, "substitutions");
    const auto deletions = intMember(object, "deletions");
    const auto insertions = intMember(object, "insertions");
    const auto hits = intMember(object, "hits");
    const auto elapsedMs = intMember(object, "elapsedMs");
    const QJsonValue fallback = object.value(QLatin1String("fallbackUsed"));
    const QJsonValue missed = object.value(QLatin1String("missedReferencePositions"));
    // Everything is tested before the first optional is dereferenced below.
    if (!phraseID || !category || !referenceWords || !substitutions || !deletions || !insertions || !hits
        || !elapsedMs || !fallback.isBool() || !missed.isArray())
        return std::nullopt;
    result.phraseID = *phraseID;
    result.category = *category;
    result.referenceWords = *referenceWords;
    result.substitutions = *substitutions;
    result.deletions = *deletions;
    result.insertions = *insertions;
    result.hits = *hits;
    result.elapsedMs = *elapsedMs;
    result.fallbackUsed = fallback.toBool();
    for (const QJsonValue& position : missed.toArray()) {
        // The same whole-number rule as intMember, applied to array elements. One bad position
        // discards the result, and decode then discards the session.
        const double number = position.toDouble(std::nan(""));
        if (!position.isDouble() || std::trunc(number) != number || number < std::numeric_limits<int>::min()
            || number > std::numeric_limits<int>::max())
            return std::nullopt;
        result.missedReferencePositions.push_back(static_cast<int>(number));
    }
    return result;
}

} // namespace

QString rawValue(AccuracyMicrophoneClass value)
{
    for (const MicrophoneText& text : microphoneTexts)
        if (text.value == value)
            return QString::fromLatin1(text.raw);
    return {};
}

QString displayText(AccuracyMicrophoneClass value)
{
    for (const MicrophoneText& text : microphoneTexts)
        if (text.value == value)
            return QString::fromLatin1(text.display);
    return {};
}

QString rawValue(AccuracyNoiseBand value)
{
    for (const NoiseText& text : noiseTexts)
        if (text.value == value)
            return QString::fromLatin1(text.raw);
    return {};
}

QString displayText(AccuracyNoiseBand value)
{
    return rawValue(value);
}

std::optional<AccuracyMicrophoneClass> microphoneClassFromRaw(const QString& raw)
{
    // The match is exact, letter case included.
    for (const MicrophoneText& text : microphoneTexts)
        if (raw == QLatin1String(text.raw))
            return text.value;
    return std::nullopt;
}

std::optional<AccuracyNoiseBand> noiseBandFromRaw(const QString& raw)
{
    for (const NoiseText& text : noiseTexts)
        if (raw == QLatin1String(text.raw))
            return text.value;
    return std::nullopt;
}

AccuracyStudySession AccuracyStudySession::make(uint64_t seed, double startedAt)
{
    AccuracyStudySession session;
    session.id = QUuid::createUuid();
    session.seed = seed;
    // The ids are stored beside the seed, so a loaded session keeps its own list and does not draw
    // the phrases again.
    for (const AccuracyPhrase& phrase : AccuracyPhrase::phrases(seed))
        session.selectedPhraseIDs.push_back(phrase.id);
    session.startedAt = startedAt;
    session.updatedAt = startedAt;
    return session;
}

bool AccuracyStudySession::isResumable(double now) const
{
    // Calendar days in local time: across a daylight-saving change the window is an hour
    // longer or shorter than 14 × 24 hours.
    double expiry = updatedAt;
    // QDateTime counts whole milliseconds. Only the distance between the two dates is taken from
    // it, so the part of updatedAt below a millisecond survives in the expiry.
    const double baseMs = std::floor(updatedAt * 1000.0);
    // Keeps NaN, infinities and huge values away from the cast to qint64. For those expiry stays
    // at updatedAt, so the window has no length.
    if (std::isfinite(baseMs) && std::fabs(baseMs) < 8.0e15) {
        const QDateTime base = QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(baseMs));
        const QDateTime later = base.addDays(resumeDays);
        // Normally the distance is 14 × 86400000 ms, which adds 1209600 seconds. If clocks go
        // forward an hour in between, it is 1206000 seconds; if they go back, 1213200.
        if (later.isValid())
            expiry = updatedAt + static_cast<double>(later.toMSecsSinceEpoch() - base.toMSecsSinceEpoch()) / 1000.0;
    }
    return now <= expiry;
}

bool AccuracyStudySession::isComplete() const
{
    for (const QString& id : selectedPhraseIDs)
        if (!results.contains(id))
            return false;
    return true;
}

bool AccuracyStudySession::isCoreComplete() const
{
    // Asks the phrase table, not selectedPhraseIDs. With results for just the 12 core phrases of
    // an 18-phrase test this is true while isComplete is still false.
    for (const AccuracyPhrase& phrase : AccuracyPhrase::corePhrases())
        if (!results.contains(phrase.id))
            return false;
    return true;
}

QByteArray AccuracyStudySession::encoded() const
{
    QJsonArray ids;
    for (const QString& phraseID : selectedPhraseIDs)
        ids.append(phraseID);
    QJsonObject resultObjects;
    // The map key becomes the member name, and decode uses that name as the key again; the
    // phraseID inside each result is stored separately.
    for (const auto& [phraseID, result] : results)
        resultObjects.insert(phraseID, encodedResult(result));
    QJsonObject object{
        {"id", id.toString(QUuid::WithoutBraces).toUpper()},
        {"selectedPhraseIDs", ids},
        {"startedAt", jsondate::toStored(startedAt)},
        {"updatedAt", jsondate::toStored(updatedAt)},
        {"currentIndex", currentIndex},
        {"results", resultObjects},
        {"microphoneClass", rawValue(microphoneClass)},
        {"noiseBand", rawValue(noiseBand)},
    };
    if (finishedAt)
        object.insert("finishedAt", jsondate::toStored(*finishedAt));
    // The seed goes in as text: a JSON double cannot carry all 64 bits.
    QByteArray json = QJsonDocument(object).toJson(QJsonDocument::Compact);
    // Compact output begins with the opening brace, so position 1 is just inside it. The trailing
    // comma is valid because the object always has further members. Seed 42 gives {"seed":42,
    // followed by the rest.
    json.insert(1, "\"seed\":" + QByteArray::number(static_cast<qulonglong>(seed)) + ",");
    return json;
}

std::optional<AccuracyStudySession> AccuracyStudySession::decode(const QByteArray& json)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    // This has to come before topLevelUnsigned, which does no syntax checking of its own.
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    AccuracyStudySession session;

    const auto id = stringMember(object, "id");
    if (!id)
        return std::nullopt;
    // Malformed text gives a null UUID instead of an error, hence the test that follows.
    session.id = QUuid::fromString(*id);
    if (session.id.isNull())
        return std::nullopt;
    // Refuses a missing seed or one stored as a string before the raw bytes are searched. A
    // negative number passes here but is turned down by the scan, which finds no digit at the
    // minus sign.
    if (!object.value(QLatin1String("seed")).isDouble())
        return std::nullopt;
    const auto seed = topLevelUnsigned(json, "seed");
    if (!seed)
        return std::nullopt;
    session.seed = *seed;

    const QJsonValue ids = object.value(QLatin1String("selectedPhraseIDs"));
    if (!ids.isArray())
        return std::nullopt;
    for (const QJsonValue& phraseID : ids.toArray()) {
        if (!phraseID.isString())
            return std::nullopt;
        session.selectedPhraseIDs.push_back(phraseID.toString());
    }
    const auto startedAt = doubleMember(object, "startedAt");
    const auto updatedAt = doubleMember(object, "updatedAt");
    const auto currentIndex = intMember(object, "currentIndex");
    const auto microphone = stringMember(object, "microphoneClass");
    const auto noise = stringMember(object, "noiseBand");
    if (!startedAt || !updatedAt || !currentIndex || !microphone || !noise)
        return std::nullopt;
    // Stored dates count from 2001 and the fields from 1970, so each date passes through jsondate
    // in both directions.
    session.startedAt = jsondate::fromStored(*startedAt);
    session.updatedAt = jsondate::fromStored(*updatedAt);
    session.currentIndex = *currentIndex;
    const auto microphoneClass = microphoneClassFromRaw(*microphone);
    const auto noiseBand = noiseBandFromRaw(*noise);
    if (!microphoneClass || !noiseBand)
        return std::nullopt;
    session.microphoneClass = *microphoneClass;
    session.noiseBand = *noiseBand;

    const QJsonValue results = object.value(QLatin1String("results"));
    if (!results.isObject())
        return std::nullopt;
    const QJsonObject resultObjects = results.toObject();
    // A single unusable result rejects the whole session, so the user's progress is never loaded
    // with gaps.
    for (auto it = resultObjects.begin(); it != resultObjects.end(); ++it) {
        auto result = decodedResult(it.value());
        if (!result)
            return std::nullopt;
        session.results.emplace(it.key(), std::move(*result));
    }
    // The one optional member: absent leaves the session unfinished, while a value of another type
    // than number or null is an error.
    if (object.contains(QLatin1String("finishedAt"))) {
        const QJsonValue finished = object.value(QLatin1String("finishedAt"));
        if (finished.isNull()) {
            // An explicit null reads as absent, as an optional does.
        } else if (const auto finishedAt = doubleMember(object, "finishedAt")) {
            session.finishedAt = jsondate::fromStored(*finishedAt);
        } else {
            return std::nullopt;
        }
    }
    return session;
}

} // namespace sayloft
