/*
 * Builds the recogniser on the first call and hands that same shared instance to each later
 * caller.
 */
#include "support/InstalledRecognizer.h"

#include "speech/WrittenFormComposer.h"

namespace sayloft::testing {

std::shared_ptr<SphinxRecognizer> sharedInstalledRecognizer()
{
    static const auto recognizer = std::make_shared<SphinxRecognizer>(SphinxModel::installed(), std::make_shared<WrittenFormComposer>());
    return recognizer;
}

} // namespace sayloft::testing
