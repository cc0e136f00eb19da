/*
 * Turns captured audio buffers into a 16 kHz mono WAV file on disk. writeWAV counts the frames,
 * drops recordings of a quarter second or less, joins the buffers, and passes the result through
 * convertTo16k, temporaryWavPath and writePcm16 in that order. The file is built completely in
 * memory before it is opened, so running out of memory leaves nothing on disk. Sizes are checked
 * in 64 bits or as doubles before they are narrowed to the 32-bit fields of the WAV header.
 */
#include "audio/WavExport.h"

#include "audio/AudioRecorder.h"
#include "platform/base/Log.h"

#include <QString>
#include <QUuid>

#include <samplerate.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <new>
#include <sys/stat.h>
#include <unistd.h>

namespace sayloft {

namespace WavExport {

namespace {

// Spare output frames on top of the rounded-down estimate. src_simple writes no more than
// output_frames, so a buffer without slack could cut off the end of the recording.
constexpr std::size_t kOutputMarginFrames = 4096;

void putLE16(std::vector<uint8_t>& out, uint16_t v)
{
    out.push_back(static_cast<uint8_t>(v & 0xff));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

// WAV numbers are little-endian whatever the host: 16000 is 0x3E80 and goes out as 80 3E 00 00.
void putLE32(std::vector<uint8_t>& out, uint32_t v)
{
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(static_cast<uint8_t>((v >> shift) & 0xff));
}

// The tag must have at least four characters; exactly four are copied, without the terminator.
void putTag(std::vector<uint8_t>& out, const char* tag)
{
    out.insert(out.end(), tag, tag + 4);
}

// write may accept only part of the data, so this loops over the remainder. `error` is set only
// when the result is false.
bool writeAll(int fd, const uint8_t* data, std::size_t size, int& error)
{
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size);
        if (written < 0) {
            // A signal arrived before any byte was written; the same bytes are tried again.
            if (errno == EINTR)
                continue;
            error = errno;
            return false;
        }
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

} // namespace

std::optional<std::vector<float>> convertTo16k(const std::vector<float>& samples, double sourceRate)
{
    // Also refuses NaN and infinity, which would otherwise reach the division and the size
    // estimate below.
    if (!std::isfinite(sourceRate) || sourceRate <= 0)
        return std::nullopt;
    // Unchanged, as the live decode takes them: even at a ratio of one the converter filters, and
    // a recording decoded again from its file would be heard differently.
    if (sourceRate == kFileSampleRate)
        return samples;
    const double ratio = kFileSampleRate / sourceRate;
    // libsamplerate accepts ratios from 1/256 to 256 and counts frames in a long, so both are
    // checked before the casts below.
    if (!src_is_valid_ratio(ratio) || samples.size() > static_cast<std::size_t>(std::numeric_limits<long>::max()))
        return std::nullopt;
    // One second at 48 kHz: 48000 samples times 1/3 gives about 16000 frames, and the buffer gets
    // the margin on top.
    const double expected = ratio * static_cast<double>(samples.size());
    if (expected > static_cast<double>(std::numeric_limits<uint32_t>::max()))
        return std::nullopt;
    std::vector<float> out;
    try {
        out.resize(static_cast<std::size_t>(expected) + kOutputMarginFrames);
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
    SRC_DATA data{};
    data.data_in = samples.data();
    data.input_frames = static_cast<long>(samples.size());
    data.data_out = out.data();
    data.output_frames = static_cast<long>(out.size());
    data.src_ratio = ratio;
    data.end_of_input = 1; // one pass that also flushes the filter's tail
    if (src_simple(&data, SRC_SINC_MEDIUM_QUALITY, 1) != 0)
        return std::nullopt;
    // Cuts the unused margin, which would otherwise be heard as silence at the end.
    out.resize(static_cast<std::size_t>(data.output_frames_gen));
    return out;
}

// Only makes up a name and creates nothing; writePcm16 refuses a name that is already taken. An
// empty TMPDIR counts as unset.
std::filesystem::path temporaryWavPath()
{
    const char* tmp = std::getenv("TMPDIR");
    const std::filesystem::path folder = (tmp && *tmp) ? std::filesystem::path(tmp) : std::filesystem::path("/tmp");
    const QString uuid = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    return folder / ("znq-" + uuid.toStdString() + ".wav");
}

std::optional<WriteError> writePcm16(const std::filesystem::path& path, const std::vector<float>& samples)
{
    constexpr uint32_t kHeaderBytes = 44;
    const uint64_t dataBytes = static_cast<uint64_t>(samples.size()) * 2;
    // The RIFF size field counts everything after its own 8 bytes, so 36 header bytes plus the
    // data must fit in 32 bits.
    if (dataBytes + kHeaderBytes - 8 > std::numeric_limits<uint32_t>::max())
        return WriteError{EFBIG, std::strerror(EFBIG)};

    std::vector<uint8_t> file;
    try {
        // Reserves the exact final size, so the appends below never reallocate and memory can run
        // out only here.
        file.reserve(kHeaderBytes + dataBytes);
    } catch (const std::bad_alloc&) {
        return WriteError{ENOMEM, std::strerror(ENOMEM)};
    }
    putTag(file, "RIFF");
    // For one second of audio (16000 samples) this is 32036, the data size below is 32000 and the
    // file has 32044 bytes.
    putLE32(file, static_cast<uint32_t>(kHeaderBytes - 8 + dataBytes));
    putTag(file, "WAVE");
    putTag(file, "fmt ");
    putLE32(file, 16);
    putLE16(file, 1); // linear PCM
    putLE16(file, 1); // one channel
    putLE32(file, static_cast<uint32_t>(kFileSampleRate));
    putLE32(file, static_cast<uint32_t>(kFileSampleRate) * 2); // bytes per second
    putLE16(file, 2);                                           // bytes per frame
    putLE16(file, 16);                                          // bits per sample
    putTag(file, "data");
    putLE32(file, static_cast<uint32_t>(dataBytes));
    for (float sample : samples) {
        // Scale [-1, 1] to the 16-bit range; clip; NaN becomes silence.
        const double scaled = std::isnan(sample) ? 0.0 : std::round(static_cast<double>(sample) * 32768.0);
        // The positive end is one step shorter: 1.0 scales to 32768 and is clipped to 32767, while
        // -1.0 gives exactly -32768.
        const auto value = static_cast<int16_t>(std::clamp(scaled, -32768.0, 32767.0));
        putLE16(file, static_cast<uint16_t>(value));
    }

    // O_EXCL makes an existing file an error, and that path returns before the cleanup below, so a
    // file made by someone else is not removed.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        const int error = errno;
        return WriteError{error, std::strerror(error)};
    }
    int error = 0;
    // The umask can take bits away from the mode given to open; fchmod sets exactly 0600. On
    // failure the comma expression keeps errno and yields false, which skips the write but not the
    // close.
    bool ok = ::fchmod(fd, 0600) == 0 || (error = errno, false);
    ok = ok && writeAll(fd, file.data(), file.size(), error);
    // close can report a late write error. It counts only when nothing failed earlier, so the
    // first error is the one returned.
    if (::close(fd) != 0 && ok) {
        error = errno;
        ok = false;
    }
    if (!ok) {
        std::error_code ignored;
        // The error_code overload does not throw, and a failed removal does not replace the
        // original error.
        std::filesystem::remove(path, ignored);
        return WriteError{error, std::strerror(error)};
    }
    return std::nullopt;
}

} // namespace WavExport

// Three outcomes: a path, an error, or neither when there is no format, no buffers or too little
// audio.
AudioRecorder::WavResult AudioRecorder::writeWAV(const std::vector<AudioBufferPtr>& buffers,
                                                 const std::optional<AudioFormat>& format)
{
    uint64_t total = 0;
    for (const auto& buffer : buffers)
        total += buffer ? buffer->frameLength() : 0;
    // Saturates instead of wrapping: a total of 2^32 + 10 would otherwise become 10 and pass for a
    // recording that is too short.
    const uint32_t totalFrames = static_cast<uint32_t>(std::min<uint64_t>(total, std::numeric_limits<uint32_t>::max()));
    applog::info("stop: buffers=" + std::to_string(buffers.size()) + " totalFrames=" + std::to_string(totalFrames));

    if (!format || buffers.empty())
        return {};
    const double quarterSecond = format->sampleRate * 0.25;
    // Checked before the cast below, since converting a NaN, negative or too large double to
    // uint32_t is undefined.
    if (!std::isfinite(quarterSecond) || quarterSecond < 0 ||
        quarterSecond >= static_cast<double>(std::numeric_limits<uint32_t>::max()))
        return {std::nullopt, Error::of(RecorderError::conversionFailed)};
    // At 16 kHz the limit is 4000 frames: 4000 are dropped, 4001 are kept.
    if (totalFrames <= static_cast<uint32_t>(quarterSecond))
        return {};
    if (total > std::numeric_limits<uint32_t>::max())
        return {std::nullopt, Error::of(RecorderError::couldNotBuildBuffer)};

    std::vector<float> joined;
    try {
        joined.reserve(totalFrames);
    } catch (const std::bad_alloc&) {
        return {std::nullopt, Error::of(RecorderError::couldNotBuildBuffer)};
    }
    for (const auto& buffer : buffers) {
        if (buffer)
            joined.insert(joined.end(), buffer->samples.begin(), buffer->samples.end());
    }

    auto converted = WavExport::convertTo16k(joined, format->sampleRate);
    joined = {}; // only the 16 kHz copy is needed from here on
    if (!converted)
        return {std::nullopt, Error::of(RecorderError::conversionFailed)};

    const auto path = WavExport::temporaryWavPath();
    if (auto failure = WavExport::writePcm16(path, *converted))
        return {std::nullopt, Error{std::nullopt, failure->code, failure->description}};
    return {path, std::nullopt};
}

} // namespace sayloft
