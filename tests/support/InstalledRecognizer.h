#pragma once
// The recogniser on the installed model, writing what the application's writes; one for the
// whole test program, as the application keeps one, so its decoders stay loaded between tests.
#include <memory>

#include "platform/sphinx/SphinxRecognizer.h"

namespace sayloft::testing {

std::shared_ptr<SphinxRecognizer> sharedInstalledRecognizer();

} // namespace sayloft::testing
