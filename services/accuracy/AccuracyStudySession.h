#pragma once
// One run of the accuracy self-test: its phrases (by seed and ids), the user's position, the
// score of every phrase read so far and two optional answers about the recording conditions,
// with its stored JSON form (dates as seconds since 2001, the seed as a full unsigned 64-bit
// integer). Plain values; any thread, one at a time per value.
#include "services/accuracy/AccuracyPhrase.h"

#include <QByteArray>
#include <QString>
#include <QUuid>

#include <cstdint>
#include <map>
#include <optional>
#include <vector>

namespace sayloft {

// The stored raw values stay as they always were; the texts shown on Linux are displayText().
enum class AccuracyMicrophoneClass { builtIn, headset, external, other, preferNot };
enum class AccuracyNoiseBand { quiet, normal, noisy, preferNot };

inline constexpr AccuracyMicrophoneClass allMicrophoneClasses[] = {AccuracyMicrophoneClass::builtIn,
    AccuracyMicrophoneClass::headset, AccuracyMicrophoneClass::external, AccuracyMicrophoneClass::other,
    AccuracyMicrophoneClass::preferNot};
inline constexpr AccuracyNoiseBand allNoiseBands[] = {AccuracyNoiseBand::quiet, AccuracyNoiseBand::normal,
    AccuracyNoiseBand::noisy, AccuracyNoiseBand::preferNot};

QString rawValue(AccuracyMicrophoneClass value);
QString rawValue(AccuracyNoiseBand value);
QString displayText(AccuracyMicrophoneClass value);
QString displayText(AccuracyNoiseBand value);
std::optional<AccuracyMicrophoneClass> microphoneClassFromRaw(const QString& raw);
std::optional<AccuracyNoiseBand> noiseBandFromRaw(const QString& raw);

// The score of one phrase.
struct AccuracyStoredResult {
    QString phraseID;
    QString category;
    int referenceWords = 0;
    int substitutions = 0;
    int deletions = 0;
    int insertions = 0;
    int hits = 0;       // referenceWords - substitutions - deletions, never below 0
    int elapsedMs = 0;  // from the request to score to the score, never below 0
    bool fallbackUsed = false; // the live text was empty and the recorded file was tried
    std::vector<int> missedReferencePositions; // substituted or deleted reference words, ascending

    bool operator==(const AccuracyStoredResult&) const = default;
};

struct AccuracyStudySession {
    static constexpr int resumeDays = 14;

    QUuid id;
    uint64_t seed = 0;
    std::vector<QString> selectedPhraseIDs;
    double startedAt = 0; // seconds since 1970
    double updatedAt = 0; // the resume window counts from here
    int currentIndex = 0;
    std::map<QString, AccuracyStoredResult> results; // by phrase id
    AccuracyMicrophoneClass microphoneClass = AccuracyMicrophoneClass::preferNot;
    AccuracyNoiseBand noiseBand = AccuracyNoiseBand::preferNot;
    std::optional<double> finishedAt; // set while the summary is open

    bool operator==(const AccuracyStudySession&) const = default;

    // A fresh session: a new id, the phrases of `seed`, both answers "Prefer not to say".
    static AccuracyStudySession make(uint64_t seed, double startedAt);

    // `now` is no later than 14 calendar days (local time) after updatedAt.
    bool isResumable(double now) const;
    bool isFinished() const { return finishedAt.has_value(); }
    // Every selected phrase has a result (true for no phrases).
    bool isComplete() const;
    // Every core phrase of the table has a result.
    bool isCoreComplete() const;

    QByteArray encoded() const;
    // None for invalid JSON, a missing or mistyped member, or a raw value that names no case.
    static std::optional<AccuracyStudySession> decode(const QByteArray& json);
};

} // namespace sayloft
