#include "pipeline/WavFallback.h"

#include "audio/AudioRecorder.h"
#include "audio/TemporaryFile.h"
#include "audio/TranscriptionEngine.h"
#include "platform/base/Log.h"

#include <filesystem>
#include <system_error>

namespace sayloft::WavFallback {
namespace {

constexpr double transcribeLimitSeconds = 7.0;

// The transcription raced against 7 s: the first to finish decides, the other is cancelled
// and awaited. A cancelled run cancels the timer, so the race ends at once unless the
// transcription has already finished.
QCoro::Task<std::optional<FileTranscription>> transcribeRace(TranscriptionEngine& stt, std::filesystem::path path, CancelToken runToken)
{
    struct Race {
        bool decided = false;
        std::optional<FileTranscription> result;
        int running = 2;
        CancelToken workToken;
        CancelToken sleepToken;
        SharedValue<bool> done;
        void finishedOne()
        {
            if (--running == 0)
                done.set(true);
        }
    };
    auto race = std::make_shared<Race>();
    const int callback = runToken.onCancel([race] { race->sleepToken.cancel(); });
    [](std::shared_ptr<Race> r, TranscriptionEngine& engine, std::filesystem::path file) -> QCoro::Task<void> {
        // The engine stops analysing a file on its own within its limit; the result of a failed
        // transcription is the empty text.
        FileTranscription result = co_await engine.transcribe(file.string());
        if (!r->decided) {
            r->decided = true;
            r->result = std::move(result);
            r->sleepToken.cancel();
        }
        r->finishedOne();
    }(race, stt, path);
    [](std::shared_ptr<Race> r) -> QCoro::Task<void> {
        co_await sleepFor(transcribeLimitSeconds, r->sleepToken);
        if (!r->decided) {
            r->decided = true;
            r->workToken.cancel();
        }
        r->finishedOne();
    }(race);
    co_await race->done.wait();
    runToken.removeCallback(callback);
    co_return race->result;
}

} // namespace

QCoro::Task<Result> transcribe(TranscriptionEngine& stt, SharedValue<std::optional<CapturedAudio>> capture,
    CancelToken token, std::function<void(DictationStage)> stageReached)
{
    stageReached(DictationStage::wavWrite);
    const std::optional<CapturedAudio> audio = co_await capture.wait();
    std::optional<std::filesystem::path> file;
    if (audio) {
        // Encoding runs off the main thread and is not cancelled with the run.
        static SerialQueue writer("com.sayloft.wav-write");
        // Named, not a temporary inside the co_await (GCC 12 destroys such temporaries twice).
        std::function<AudioRecorder::WavResult()> write = [buffers = audio->buffers, format = audio->inputFormat] {
            return AudioRecorder::writeWAV(buffers, format);
        };
        auto writing = writer.run<AudioRecorder::WavResult>(std::move(write));
        const auto result = co_await std::move(writing);
        file = result.file;
    }
    if (!file)
        co_return Result {};

    applog::info("streaming empty \u2192 WAV fallback " + file->filename().string());
    stageReached(DictationStage::wavTranscribe);
    const std::optional<FileTranscription> transcription = co_await transcribeRace(stt, *file, token);
    Result result;
    if (!transcription) {
        applog::error("WAV transcribe timed out after " + std::to_string(static_cast<int>(transcribeLimitSeconds)) + "s");
        result.engineGaveUp = true;
    } else if (transcription->error) {
        // A failed transcription counts as no words.
        result.engineGaveUp = true;
    } else {
        result.text = QString::fromStdString(transcription->text).trimmed();
    }
    removeTemporaryFile(*file);
    co_return result;
}

} // namespace sayloft::WavFallback
