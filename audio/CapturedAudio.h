#pragma once
// One finished recording as handed to WAV export and to the feedback store.
#include "audio/AudioPCMBuffer.h"

#include <optional>
#include <vector>

namespace sayloft {

struct CapturedAudio {
    std::vector<AudioBufferPtr> buffers;     // in delivery order
    std::optional<AudioFormat> inputFormat;  // the format of `buffers`
};

} // namespace sayloft
