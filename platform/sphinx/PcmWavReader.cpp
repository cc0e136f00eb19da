/*
 * Walks a WAV file's chunks once, from the RIFF header to the data chunk, then hands out the
 * samples in order. open() must succeed before read() gives anything, and it leaves the file
 * positioned on the first sample. read() then counts down the samples left and never seeks. Each
 * refusal goes through fail(), which stores the reason and closes the file, so a reader that has
 * failed gives no more samples.
 */
#include "platform/sphinx/PcmWavReader.h"

#include <array>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace sayloft {
namespace {

constexpr uint16_t formatPcm = 1;
constexpr uint16_t formatExtensible = 0xFFFE;
// The tail shared by every KSDATAFORMAT_SUBTYPE GUID; PCM's starts with 01 00 00 00.
constexpr std::array<uint8_t, 16> pcmSubtype {
    0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71,
};

uint16_t le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

// Each byte is widened before its shift, since a top byte of 0x80 or more would reach the sign bit
// of an int. The bytes 80 3E 00 00 give 0x3E80, which is 16000.
uint32_t le32(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16)
        | (static_cast<uint32_t>(p[3]) << 24);
}

} // namespace

PcmWavReader::~PcmWavReader()
{
    if (file_)
        std::fclose(file_);
}

bool PcmWavReader::fail(std::string reason)
{
    error_ = std::move(reason);
    if (file_) {
        std::fclose(file_);
        file_ = nullptr;
    }
    return false;
}

bool PcmWavReader::open(const std::string& path)
{
    if (file_)
        return fail("reader already open");
    // Opened without blocking and checked before reading: a fifo or device in the file's
    // place would otherwise hold the decoding worker until someone writes to it.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return fail(std::string("cannot open: ") + std::strerror(errno));
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return fail("not a regular file");
    }
    file_ = ::fdopen(fd, "rb");
    if (!file_) {
        // Saved first because close() may overwrite errno.
        const int error = errno;
        ::close(fd);
        return fail(std::string("cannot open: ") + std::strerror(error));
    }
    const uint64_t fileSize = static_cast<uint64_t>(info.st_size);

    uint8_t header[12];
    if (fileSize < sizeof header || std::fread(header, 1, sizeof header, file_) != sizeof header)
        return fail("too short for a WAV header");
    if (std::memcmp(header, "RIFF", 4) != 0 || std::memcmp(header + 8, "WAVE", 4) != 0)
        return fail("not a RIFF/WAVE file");
    // Summed in 64 bits, so a size field near the 32-bit limit can't wrap to a small end. With
    // 3200 data bytes after a plain 44-byte header the field holds 3236 and the end is 3244.
    const uint64_t riffEnd = uint64_t { le32(header + 4) } + 8;
    if (riffEnd > fileSize)
        return fail("truncated: RIFF size exceeds the file");

    bool sawFormat = false;
    uint64_t offset = sizeof header;
    while (offset + 8 <= riffEnd) {
        uint8_t chunk[8];
        if (std::fread(chunk, 1, sizeof chunk, file_) != sizeof chunk)
            return fail("truncated chunk header");
        offset += 8;
        const uint64_t size = le32(chunk + 4);
        // The loop condition left room for the 8 header bytes, so this subtraction can't go below
        // zero.
        if (size > riffEnd - offset)
            return fail("truncated: chunk runs past the end");

        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            // The upper limit is the size of the buffer below; the lower one covers the fields
            // read up to byte 16.
            if (size < 16 || size > 64)
                return fail("bad format chunk size");
            uint8_t fmt[64];
            if (std::fread(fmt, 1, size, file_) != size)
                return fail("truncated format chunk");
            uint16_t tag = le16(fmt);
            if (tag == formatExtensible) {
                // The subtype takes bytes 24 to 39, hence the 40 bytes required.
                if (size < 40 || std::memcmp(fmt + 24, pcmSubtype.data(), pcmSubtype.size()) != 0)
                    return fail("extensible format is not PCM");
                tag = formatPcm;
            }
            if (tag != formatPcm)
                return fail("not PCM");
            if (le16(fmt + 2) != 1)
                return fail("not mono");
            if (le32(fmt + 4) != sampleRate)
                return fail("sample rate is not 16000 Hz");
            if (le16(fmt + 14) != 16 || le16(fmt + 12) != 2 || le32(fmt + 8) != sampleRate * 2)
                return fail("not 16-bit samples");
            sawFormat = true;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            if (!sawFormat)
                return fail("data before format");
            // An even size of zero passes: open() succeeds, and the first read() returns false
            // with error() empty.
            if (size % 2 != 0)
                return fail("data size is not a whole number of samples");
            sampleCount_ = size / 2;
            remaining_ = sampleCount_;
            return true;
        } else if (std::fseek(file_, static_cast<long>(size), SEEK_CUR) != 0) {
            return fail("cannot skip chunk");
        }
        offset += size;
        if (size % 2 != 0) { // chunks are padded to even sizes
            if (std::fgetc(file_) == EOF)
                return fail("truncated chunk padding");
            ++offset;
        }
    }
    return fail(sawFormat ? "no data chunk" : "no format chunk");
}

bool PcmWavReader::read(std::vector<int16_t>& out, std::size_t maxSamples)
{
    out.clear();
    if (!file_ || remaining_ == 0 || maxSamples == 0)
        return false;
    // The last chunk may be shorter: 4000 samples read 1600 at a time come as 1600, 1600 and 800,
    // then false.
    const std::size_t count = static_cast<std::size_t>(std::min<uint64_t>(remaining_, maxSamples));
    std::vector<uint8_t> bytes(count * 2);
    if (std::fread(bytes.data(), 1, bytes.size(), file_) != bytes.size())
        return fail("read error");
    out.resize(count);
    // Built from bytes, so the host's byte order doesn't matter; FF FF becomes 65535 and then -1.
    for (std::size_t i = 0; i < count; ++i)
        out[i] = static_cast<int16_t>(le16(&bytes[i * 2]));
    remaining_ -= count;
    return true;
}

} // namespace sayloft
