/*
 * Packs the recording into a job for the serial queue and turns the path of the written file into
 * a QString.
 */
#include "feedback/FeedbackWavEncoder.h"

#include "audio/AudioRecorder.h"
#include "platform/base/Log.h"

namespace sayloft {

FeedbackWavEncoder::FeedbackWavEncoder() = default;

QCoro::Task<std::optional<QString>> FeedbackWavEncoder::encode(const CapturedAudio& audio)
{
    // The job captures the buffers and format by value because `audio` is a reference that may end
    // before the worker runs.
    std::function<std::optional<QString>()> write = [buffers = audio.buffers, format = audio.inputFormat]() -> std::optional<QString> {
        const AudioRecorder::WavResult result = AudioRecorder::writeWAV(buffers, format);
        if (result.error)
            applog::error("feedback recording: the WAV file could not be written");
        if (!result.file)
            return std::nullopt;
        return QString::fromStdString(result.file->string());
    };
    return queue_.run<std::optional<QString>>(std::move(write));
}

} // namespace sayloft
