#pragma once
// Writes a flagged dictation's recording as a temporary 16 kHz WAV file (0600) on the
// "com.sayloft.feedback-encode" worker queue, for the review window's session. Built once by
// the composition root. Called on the main thread; the result comes back there.
#include "audio/CapturedAudio.h"
#include "platform/base/Async.h"

#include <QString>

#include <optional>

namespace sayloft {

class FeedbackWavEncoder {
public:
    FeedbackWavEncoder();
    // The new file, or none when the recording is too short or the write failed (a full
    // disk leaves no file behind).
    QCoro::Task<std::optional<QString>> encode(const CapturedAudio& audio);

private:
    SerialQueue queue_ { "com.sayloft.feedback-encode" };
};

} // namespace sayloft
