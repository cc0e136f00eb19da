#pragma once
// Writing a recording as a temporary 16 kHz mono 16-bit PCM WAV file: the recording is
// joined, resampled in one pass (libsamplerate) and written to "znq-" + UUID + ".wav" in
// the temporary folder, created 0600. A failed write leaves no file. The public entry
// is AudioRecorder::writeWAV.
// Any thread; every call blocks on the disk, so never on the main thread.
#include "audio/AudioPCMBuffer.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace sayloft::WavExport {

inline constexpr double kFileSampleRate = 16000;

// `samples` at `sourceRate` converted to 16 kHz, the converter's tail included (at 16 kHz the
// samples themselves). None when the rate is unusable or the converter fails.
std::optional<std::vector<float>> convertTo16k(const std::vector<float>& samples, double sourceRate);

// A new "znq-<UUID>.wav" path in $TMPDIR (or /tmp).
std::filesystem::path temporaryWavPath();

struct WriteError {
    int code = 0; // errno
    std::string description;
};
// Writes a RIFF WAVE file of 16-bit mono samples at 16 kHz (floats in [-1, 1], clipped).
// The file must not exist yet; on failure whatever was written is removed.
std::optional<WriteError> writePcm16(const std::filesystem::path& path, const std::vector<float>& samples);

} // namespace sayloft::WavExport
