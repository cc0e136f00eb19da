/*
 * Turns a dictation status into what the indicator shows and decides when two phases count as the
 * same. hudPhase maps the recording and transcribing kinds directly and sorts messages by their
 * wording, so it depends on the DictationTexts constants matching what the status carries.
 */
#include "ui/indicator/RecordingIndicatorPhase.h"

namespace sayloft {

bool RecordingIndicatorPhase::operator==(const RecordingIndicatorPhase& other) const
{
    if (kind != other.kind)
        return false;
    // Text matters for notices alone; identical strings return before the costlier normalization.
    if (kind != Kind::notice || text == other.text)
        return true;
    return text.normalized(QString::NormalizationForm_C) == other.text.normalized(QString::NormalizationForm_C);
}

std::optional<RecordingIndicatorPhase> hudPhase(const DictationStatus& status, bool microphoneReady)
{
    using Kind = RecordingIndicatorPhase::Kind;
    switch (status.kind) {
    case DictationStatus::Kind::idle:
        return std::nullopt;
    case DictationStatus::Kind::recording:
        // Microphone readiness matters here alone: until it is true, a recording shows as
        // starting.
        return RecordingIndicatorPhase::of(microphoneReady ? Kind::recording : Kind::starting);
    case DictationStatus::Kind::transcribing:
        return RecordingIndicatorPhase::of(Kind::transcribing);
    case DictationStatus::Kind::message:
        break;
    }

    // Case-sensitive, in this order: a paste hint that also names a microphone problem is
    // still the paste hint.
    const QString& text = status.text;
    if (text.contains(DictationTexts::pasteKeys))
        return RecordingIndicatorPhase::of(Kind::pasteHint);
    if (text == DictationTexts::typing)
        return RecordingIndicatorPhase::of(Kind::typing);
    // The whole message is passed on, since most of these tests match just a part of it.
    if (text.startsWith(DictationTexts::builtInMicNoticeStart) || text.contains(DictationTexts::slowMicNoticeMark)
        || text.startsWith(DictationTexts::selectedMicrophoneUnavailableStart)
        || text.startsWith(DictationTexts::noMicrophoneAudioStart)
        || text.startsWith(DictationTexts::microphoneUnreachableStart)
        || text.startsWith(DictationTexts::microphoneDisconnectedStart)
        || text.startsWith(DictationTexts::microphoneMutedStart)
        || text.startsWith(DictationTexts::microphoneAtZeroVolumeStart) || text == DictationTexts::noWords)
        return RecordingIndicatorPhase::notice(text);
    return std::nullopt;
}

} // namespace sayloft
