/*
 * Plays a 16-bit PCM WAV file through PulseAudio's simple API. A play request raises the stop flag
 * of the playback before it, installs a flag of its own and starts a coroutine. The coroutine
 * parses the file and opens the stream in one job on the queue, then posts a second job that
 * writes the samples. The calling side and the writing job share just the atomic flag, and the
 * mutex guards the pointer to the latest one. The task's result tells whether the stream opened,
 * not whether the sound was heard to its end.
 */
#include "platform/pulse/PulseSoundPlayer.h"

#include "platform/base/Async.h"
#include "platform/base/Log.h"

#include <QFile>

#include <pulse/error.h>
#include <pulse/simple.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>

namespace sayloft {

namespace {

struct PcmFile {
    int rate = 0;
    int channels = 0;
    QByteArray samples; // 16-bit little-endian, interleaved
};

uint32_t le32(const char* p)
{
    return static_cast<uint32_t>(static_cast<uint8_t>(p[0])) | static_cast<uint32_t>(static_cast<uint8_t>(p[1])) << 8
        | static_cast<uint32_t>(static_cast<uint8_t>(p[2])) << 16 | static_cast<uint32_t>(static_cast<uint8_t>(p[3])) << 24;
}
uint16_t le16(const char* p)
{
    return static_cast<uint16_t>(static_cast<uint8_t>(p[0]) | static_cast<uint8_t>(p[1]) << 8);
}

// A RIFF WAVE file of 16-bit PCM, mono or stereo; nothing for anything else.
std::optional<PcmFile> readPcmWav(const QString& path)
{
    QFile file(path);
    // The size is checked before reading because the whole file is held in memory; 64 MiB is the
    // limit.
    if (!file.open(QIODevice::ReadOnly) || file.size() > (64ll << 20))
        return std::nullopt;
    const QByteArray bytes = file.readAll();
    if (bytes.size() < 12 || std::memcmp(bytes.constData(), "RIFF", 4) != 0 || std::memcmp(bytes.constData() + 8, "WAVE", 4) != 0)
        return std::nullopt;
    PcmFile pcm;
    bool haveFormat = false;
    qsizetype at = 12;
    while (at + 8 <= bytes.size()) {
        const char* chunk = bytes.constData() + at;
        const qsizetype size = le32(chunk + 4);
        const qsizetype body = at + 8;
        // The loop condition keeps body within the file, so the subtraction can't go negative,
        // whereas adding a huge size to body is avoided.
        if (size > bytes.size() - body)
            return std::nullopt;
        if (std::memcmp(chunk, "fmt ", 4) == 0 && size >= 16) {
            const char* f = bytes.constData() + body;
            // Format tag 1 is plain PCM, and offset 14 holds the bits per sample.
            if (le16(f) != 1 || le16(f + 14) != 16)
                return std::nullopt;
            pcm.channels = le16(f + 2);
            pcm.rate = static_cast<int>(le32(f + 4));
            haveFormat = true;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            // The samples can't be cut into frames without the format, so a data chunk that comes
            // before "fmt " is refused.
            if (!haveFormat || pcm.channels < 1 || pcm.channels > 2 || pcm.rate < 1000 || pcm.rate > 384000)
                return std::nullopt;
            // An incomplete last frame is dropped: 10 bytes of stereo, at 4 bytes a frame, become
            // 8.
            pcm.samples = bytes.mid(body, size - size % (2 * pcm.channels));
            return pcm;
        }
        // RIFF chunks start at even offsets: a chunk of 5 bytes with its body at 20 is followed by
        // one at 26, not 25.
        at = body + size + (size & 1);
    }
    return std::nullopt;
}

using Stream = std::shared_ptr<pa_simple>;

} // namespace

struct PulseSoundPlayer::Impl {
    SerialQueue queue { "com.sayloft.feedback-playback" };
    std::mutex mutex;
    // Each playback has its own flag, so starting a new one can't clear the stop of an older one
    // still on the queue.
    std::shared_ptr<std::atomic<bool>> current; // the stop flag of the latest playback

    void stopCurrent()
    {
        std::lock_guard lock(mutex);
        if (current)
            *current = true;
    }
};

PulseSoundPlayer::PulseSoundPlayer() : impl_(std::make_shared<Impl>()) {}

PulseSoundPlayer::~PulseSoundPlayer()
{
    impl_->stopCurrent();
}

void PulseSoundPlayer::stop()
{
    impl_->stopCurrent();
}

struct PulseSoundPlayer::Request {
    std::shared_ptr<Impl> impl;
    QString wavPath;
    std::shared_ptr<std::atomic<bool>> stopped;
};

QCoro::Task<bool> PulseSoundPlayer::play(const QString& wavPath)
{
    auto stopped = std::make_shared<std::atomic<bool>>(false);
    {
        // Stopping the old playback and installing the new flag happen under one lock, so a
        // concurrent stop hits one or the other.
        std::lock_guard lock(impl_->mutex);
        if (impl_->current)
            *impl_->current = true;
        impl_->current = stopped;
    }
    return playRequest(new Request { impl_, wavPath, stopped });
}

QCoro::Task<bool> PulseSoundPlayer::playRequest(Request* raw)
{
    // Takes over the request allocated in play, and frees it when the coroutine ends.
    const std::unique_ptr<Request> request(raw);
    const std::shared_ptr<Impl> impl = request->impl;
    const QString wavPath = request->wavPath;
    const auto stopped = request->stopped;
    struct Opened {
        Stream stream;
        QByteArray samples;
        size_t piece = 0;
    };
    std::function<std::optional<Opened>()> open = [wavPath]() -> std::optional<Opened> {
        auto pcm = readPcmWav(wavPath);
        if (!pcm)
            return std::nullopt;
        pa_sample_spec sampleFormat {};
        sampleFormat.format = PA_SAMPLE_S16LE;
        sampleFormat.rate = static_cast<uint32_t>(pcm->rate);
        sampleFormat.channels = static_cast<uint8_t>(pcm->channels);
        int error = 0;
        pa_simple* raw = pa_simple_new(nullptr, "Sayloft", PA_STREAM_PLAYBACK, nullptr, "Feedback sample", &sampleFormat, nullptr, nullptr, &error);
        if (!raw) {
            applog::error(std::string("feedback playback: ") + pa_strerror(error));
            return std::nullopt;
        }
        // 50 ms pieces, whole frames.
        const size_t frame = static_cast<size_t>(2 * pcm->channels);
        // At 44100 Hz stereo a frame is 4 bytes and a piece 2205 frames, 8820 bytes.
        const size_t piece = std::max<size_t>(frame, static_cast<size_t>(pcm->rate) / 20 * frame);
        return Opened { Stream(raw, pa_simple_free), std::move(pcm->samples), piece };
    };
    // Named, not a temporary inside the co_await (GCC 12 destroys such temporaries twice).
    auto opening = impl->queue.run<std::optional<Opened>>(std::move(open));
    const std::optional<Opened> opened = co_await std::move(opening);
    if (!opened)
        co_return false;
    // The job holds its own references to the stream and samples, since the coroutine returns
    // without waiting for it. A stop that came during opening still yields true, but the loop then
    // writes nothing.
    impl->queue.post([opened = *opened, stopped] {
        const char* data = opened.samples.constData();
        const size_t total = static_cast<size_t>(opened.samples.size());
        int error = 0;
        for (size_t at = 0; at < total && !*stopped; at += opened.piece) {
            const size_t n = std::min(opened.piece, total - at);
            if (pa_simple_write(opened.stream.get(), data + at, n, &error) < 0)
                return;
        }
        // Flushing discards what the server has buffered, so a stop is heard at once. Draining
        // waits for that buffer to play out; freeing the stream without it could cut off the end.
        if (*stopped)
            pa_simple_flush(opened.stream.get(), &error);
        else
            pa_simple_drain(opened.stream.get(), &error);
    });
    co_return true;
}

} // namespace sayloft
