#pragma once
// One finished recording as handed to WAV export and to the feedback store.
// Plain value; its buffers are shared read-only, so any thread may read it.
#include "audio/AudioPCMBuffer.h"

#include <optional>
#include <vector>

namespace sayloft {

struct CapturedAudio {
    std::vector<AudioBufferPtr> buffers;     // in delivery order
    std::optional<AudioFormat> inputFormat;  // the format of `buffers`
};

} // namespace sayloft
