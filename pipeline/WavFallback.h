#pragma once
// The WAV fallback of a run: when live recognition gave no words, transcribe the recording
// itself from a temporary 16 kHz WAV file, within 7 s. Runs on the main thread; the encoding
// runs on its own worker queue.
#include "audio/CapturedAudio.h"
#include "pipeline/DictationStage.h"
#include "platform/base/Async.h"
#include "platform/base/SharedValue.h"

#include <QCoroTask>
#include <QString>

#include <functional>
#include <optional>

namespace sayloft {

class TranscriptionEngine;

namespace WavFallback {

struct Result {
    QString text;
    // The recording was written but the engine gave no answer for it (it failed, or 7 s
    // passed): the words may be there, unheard. False when it heard nothing.
    bool engineGaveUp = false;
};

// The raw transcript of the run's capture, the empty text when there is none, the engine
// fails or 7 s pass first. A cancelled run ends the wait at once unless the transcription
// has already finished. `stageReached` is told of the write and the transcription.
QCoro::Task<Result> transcribe(TranscriptionEngine& stt, SharedValue<std::optional<CapturedAudio>> capture,
    CancelToken token, std::function<void(DictationStage)> stageReached);

} // namespace WavFallback
} // namespace sayloft
