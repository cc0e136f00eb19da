#pragma once
// What the recording indicator shows: one phase of a dictation, or a microphone notice.
// Plain values: any thread.
#include "pipeline/DictationStatus.h"

#include <QString>

#include <optional>

namespace sayloft {

struct RecordingIndicatorPhase {
    enum class Kind { notice, starting, recording, transcribing, cleaning, typing, pasteHint };

    Kind kind = Kind::recording;
    QString text; // the notice's own text; empty for the other kinds

    static RecordingIndicatorPhase notice(QString text) { return { Kind::notice, std::move(text) }; }
    static RecordingIndicatorPhase of(Kind kind) { return { kind, {} }; }

    // Same kind and, for a notice, canonically equivalent texts (a composed and a decomposed
    // accent are one text; case and spaces still count).
    bool operator==(const RecordingIndicatorPhase& other) const;
};

// The phase for a dictation status and the current recording's microphone readiness, or
// nothing when the indicator should hide. Only the paste hint, the typing flash, the
// microphone notices (a missing, lost, muted or zero-volume microphone among them) and the no-words flash
// reach the indicator: nobody has the tray window open while dictating. Every other flash is
// the tray window's alone.
std::optional<RecordingIndicatorPhase> hudPhase(const DictationStatus& status, bool microphoneReady);

} // namespace sayloft
