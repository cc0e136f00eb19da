#pragma once
// The speech engine as the dictation controller and the accuracy self-test hold it.
//
// One live dictation: startStreaming when the recording starts, stop the recorder (which ends
// the live stream), finishStreaming; when that gives no usable text, write the recording as a
// WAV file and transcribe it. Every call is made and resumes on the main thread; the engine
// serialises its own work and never blocks the caller's thread.
#include <QCoroTask>

#include <memory>
#include <optional>
#include <string>

#include "audio/AudioPCMBuffer.h"
#include "audio/LiveAudioStream.h"
#include "audio/StreamingFinish.h"

namespace sayloft {

// Why a file could not be transcribed.
enum class TranscribeError {
    assetsUnavailable, // the speech model is missing or no decoder could be created
    unreadableFile,    // missing, unreadable, or not a 16 kHz mono 16-bit PCM WAV file
    timedOut,          // the analysis passed its time limit: words may be in the file unread
};

struct FileTranscription {
    std::string text; // trimmed; empty when nothing was recognised or on an error
    std::optional<TranscribeError> error;
};

class TranscriptionEngine {
public:
    virtual ~TranscriptionEngine() = default;

    // Loads the model before the first dictation. Never fails.
    virtual QCoro::Task<void> prewarm() = 0;
    // Transcribes a recorded WAV file, waiting at most a few seconds for the analysis.
    virtual QCoro::Task<FileTranscription> transcribe(std::string filePath) = 0;
    // Starts recognising the live buffers of a recording (in `format`) as they arrive.
    // Returns once recognition has started or was refused; never waits for text.
    virtual QCoro::Task<void> startStreaming(std::shared_ptr<LiveAudioStream> buffers, AudioFormat format) = 0;
    // The text of the live recognition, waiting a bounded time. Does not end the stream:
    // stop the recorder first.
    virtual QCoro::Task<StreamingFinish> finishStreaming() = 0;
};

} // namespace sayloft
