#include "audio/SpeechEngine.h"

#include "audio/WavExport.h"
#include "platform/base/Log.h"
#include "platform/base/XdgPaths.h"

#include <QScopeGuard>
#include <QUuid>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <mutex>

namespace sayloft {
namespace {

// How long a live session waits for the next buffer before it looks at its cancellation again.
constexpr double bufferPollSeconds = 0.05;

std::string trimmed(const std::string& text)
{
    constexpr const char* space = " \t\n\r\f\v";
    const auto first = text.find_first_not_of(space);
    if (first == std::string::npos)
        return {};
    const auto last = text.find_last_not_of(space);
    return text.substr(first, last - first + 1);
}

} // namespace

// The warm-up's silent decode, which a live session waits for: the decoder's running voice
// mean learns from everything it hears, so the silence must come before the first dictation
// whatever the timing, or that dictation would meet a second decoder and the next one could
// hear differently.
struct SpeechEngine::WarmUp {
    std::mutex mutex;
    std::condition_variable ended;
    int running = 0; // warm-ups under way

    void begin()
    {
        std::lock_guard lock(mutex);
        ++running;
    }
    void end()
    {
        {
            std::lock_guard lock(mutex);
            --running;
        }
        ended.notify_all();
    }
    // Returns once no warm-up runs, or the task was cancelled.
    void wait(const StreamingTask& task)
    {
        std::unique_lock lock(mutex);
        while (running > 0 && !task.isCancelled())
            ended.wait_for(lock, std::chrono::duration<double>(bufferPollSeconds));
    }
};

namespace {

// One live session, on the live worker: decodes each buffer as it arrives, so that at the end
// of the recording only the last buffers and the decoder's own finish remain.
void runLiveSession(const std::shared_ptr<SpeechRecognizer>& recognizer, const std::shared_ptr<LiveAudioStream>& buffers,
    AudioFormat format, const StreamingTaskHandle& task, const std::shared_ptr<SpeechEngine::WarmUp>& warmUp)
{
    warmUp->wait(*task);
    std::string error;
    auto decode = recognizer->beginLive(format.sampleRate, error);
    task->setPreparing(false);
    if (!decode) {
        applog::error("streaming analyze error: " + error);
        task->finish("");
        return;
    }
    while (!task->isCancelled()) {
        const auto next = buffers->next(bufferPollSeconds);
        if (next.buffer) {
            task->noteProgress();
            // A buffer in another format cannot go through this session's converter: skipped.
            if (next.buffer->format == format)
                decode->feed(next.buffer->samples);
        } else if (next.finished) {
            break;
        }
    }
    std::string text = decode->finish();
    decode.reset(); // the decoder goes back to the pool before anyone hears of the text
    task->finish(trimmed(text));
}

} // namespace

SpeechEngine::SpeechEngine(std::shared_ptr<SpeechRecognizer> recognizer)
    : recognizer_(std::move(recognizer))
    , finalization_(std::make_unique<StreamingFinalizationCoordinator>(
          [] { applog::info("streaming retired finalizer exited"); }))
    , liveQueue_(std::make_unique<SerialQueue>("com.sayloft.speech-live"))
    , fileQueue_(std::make_unique<SerialQueue>("com.sayloft.speech-file"))
    , warmUp_(std::make_shared<WarmUp>())
{
}

SpeechEngine::~SpeechEngine()
{
    *alive_ = false;
    // Sessions whose stream never ended would keep the live worker from being joined.
    for (auto& weak : sessions_)
        if (auto session = weak.lock())
            session->cancel();
    // Their jobs hold what they use (the recogniser, the session, the warm-up's state).
    const auto start = std::chrono::steady_clock::now();
    liveQueue_->stopWithin(endCeiling);
    const double waited = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    fileQueue_->stopWithin(std::max(0.0, endCeiling - waited));
}

QCoro::Task<std::optional<std::string>> SpeechEngine::ensureAssets(SerialQueue& queue)
{
    if (assetsReady_)
        co_return std::nullopt;
    auto recognizer = recognizer_;
    const auto alive = alive_;
    std::function<std::optional<std::string>()> check = [recognizer] { return recognizer->ensureAssets(); };
    const auto error = co_await queue.run<std::optional<std::string>>(std::move(check));
    if (!error && *alive)
        assetsReady_ = true;
    co_return error;
}

void SpeechEngine::forgetFinishedSessions()
{
    std::erase_if(sessions_, [](const std::weak_ptr<StreamingTask>& weak) {
        auto session = weak.lock();
        return !session || session->isFinished();
    });
}

QCoro::Task<void> SpeechEngine::prewarm()
{
    warmUp_->begin();
    const auto ended = qScopeGuard([warmUp = warmUp_] { warmUp->end(); });
    const auto alive = alive_;
    const auto assetsError = co_await ensureAssets(*fileQueue_);
    (void)assetsError; // a failed check is tried again by the next dictation
    if (!*alive)
        co_return;
    std::function<std::optional<std::string>()> write = [] { return makeSilentWAV(); };
    const auto path = co_await fileQueue_->run<std::optional<std::string>>(std::move(write));
    if (!path)
        co_return;
    if (!*alive) {
        std::error_code removeError;
        std::filesystem::remove(*path, removeError);
        co_return;
    }
    const auto ignored = co_await transcribe(*path);
    (void)ignored;
    std::error_code removeError;
    std::filesystem::remove(*path, removeError);
}

std::optional<std::string> SpeechEngine::makeSilentWAV()
{
    const std::string name = "znq-warm-" + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper().toStdString() + ".wav";
    const std::filesystem::path path = std::filesystem::path(xdg::tempDir().toStdString()) / name;
    if (WavExport::writePcm16(path, std::vector<float>(warmUpFrames, 0.0f)))
        return std::nullopt;
    return path.string();
}

QCoro::Task<FileTranscription> SpeechEngine::transcribe(std::string filePath)
{
    const auto alive = alive_;
    // (GCC 12 mis-compiles co_await inside an if condition: keep it a statement of its own.)
    const auto assetsError = co_await ensureAssets(*fileQueue_);
    if (!*alive)
        co_return FileTranscription {};
    if (assetsError) {
        applog::error("transcribe assets failed: " + *assetsError);
        co_return FileTranscription { {}, TranscribeError::assetsUnavailable };
    }
    auto recognizer = recognizer_;
    SerialQueue* queue = fileQueue_.get();
    std::function<QCoro::Task<FileDecode>(CancelToken)> analysis = [recognizer, queue, filePath](CancelToken token) {
        return queue->run<FileDecode>([recognizer, filePath, token] { return recognizer->decodeFile(filePath, token); });
    };
    const auto decoded = co_await raceWithTimeout<FileDecode>(fileAnalysisTimeout, std::move(analysis));
    if (!decoded) {
        // Not "no words": the caller keeps a recording the engine did not finish reading.
        applog::error("transcribe passed its " + std::to_string(static_cast<int>(fileAnalysisTimeout)) + " s limit");
        co_return FileTranscription { {}, TranscribeError::timedOut };
    }
    switch (decoded->status) {
    case FileDecodeStatus::decoded:
        co_return FileTranscription { trimmed(decoded->text), std::nullopt };
    case FileDecodeStatus::cancelled:
        co_return FileTranscription {};
    case FileDecodeStatus::unreadable:
        applog::error("transcribe file unreadable: " + decoded->detail);
        co_return FileTranscription { {}, TranscribeError::unreadableFile };
    case FileDecodeStatus::noDecoder:
        applog::error("transcribe assets failed: " + decoded->detail);
        co_return FileTranscription { {}, TranscribeError::assetsUnavailable };
    }
    co_return FileTranscription {};
}

QCoro::Task<void> SpeechEngine::startStreaming(std::shared_ptr<LiveAudioStream> buffers, AudioFormat format)
{
    streamingSkippedForQuarantine_ = false;
    if (finalization_->isQuarantined()) {
        streamingSkippedForQuarantine_ = true;
        streamTask_.reset();
        applog::info("streaming finalizer still quarantined — WAV fallback only");
        co_return;
    }
    if (!buffers || !recognizer_->canConvertFrom(format.sampleRate)) {
        applog::error("streaming: no analysis format / converter");
        streamTask_.reset();
        co_return;
    }
    // The session is the recording's from here on, before its decoder exists: a dictation that
    // ends while the first decoder after launch is still being built waits for it (the session
    // is preparing meanwhile), and every buffer captured until then waits in the stream.
    auto task = std::make_shared<StreamingTask>();
    task->setPreparing(true);
    streamTask_ = task;
    forgetFinishedSessions();
    sessions_.push_back(task);
    const auto alive = alive_;
    const auto assetsError = co_await ensureAssets(*liveQueue_);
    if (!*alive) {
        task->finish("");
        co_return;
    }
    if (assetsError) {
        applog::error("streaming assets failed: " + *assetsError);
        task->finish("");
        co_return;
    }
    liveQueue_->post([recognizer = recognizer_, buffers, format, task, warmUp = warmUp_] {
        runLiveSession(recognizer, buffers, format, task, warmUp);
    });
}

QCoro::Task<StreamingFinish> SpeechEngine::finishStreaming()
{
    if (streamingSkippedForQuarantine_) {
        streamingSkippedForQuarantine_ = false;
        co_return StreamingFinish::skipped();
    }
    if (!streamTask_)
        co_return StreamingFinish::noResultYet();
    auto task = std::move(streamTask_);
    streamTask_.reset();
    const double started = clock().continuous();
    auto outcome = co_await finalization_->finalize(std::move(task), finalizeTimeout, finalizeCeiling);
    if (outcome.kind == StreamingFinish::Kind::timedOut) {
        const double waited = clock().continuous() - started;
        applog::error(waited < finalizeCeiling ? "streaming finalize timed out after 3s → WAV fallback"
                                               : "streaming finalize timed out at its 10s ceiling → WAV fallback");
    }
    co_return outcome;
}

} // namespace sayloft
