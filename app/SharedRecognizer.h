#pragma once
// The process-wide recogniser on the installed model, writing in the written form of speech/:
// its decoders stay loaded for the life of the process, which is what the engine's warm-up
// relies on, and the dictation and the Accuracy Lab share them. Main thread.
#include <memory>

#include "platform/sphinx/SphinxRecognizer.h"

namespace sayloft {

std::shared_ptr<SphinxRecognizer> sharedRecognizer();

} // namespace sayloft
