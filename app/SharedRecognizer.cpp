/*
 * Creates the recogniser on the first call and gives every caller a share in it.
 */
#include "app/SharedRecognizer.h"

#include "speech/WrittenFormComposer.h"

namespace sayloft {

std::shared_ptr<SphinxRecognizer> sharedRecognizer()
{
    static const auto recognizer = std::make_shared<SphinxRecognizer>(SphinxModel::installed(), std::make_shared<WrittenFormComposer>());
    return recognizer;
}

} // namespace sayloft
