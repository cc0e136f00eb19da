/*
 * Composes text with the installed name list, which prepare() requests ahead of time and write()
 * passes on.
 */
#include "speech/WrittenFormComposer.h"

#include "speech/ProperNounList.h"
#include "speech/WrittenForm.h"

namespace sayloft {

void WrittenFormComposer::prepare() const
{
    ProperNounList::installed();
}

std::string WrittenFormComposer::write(const std::vector<WordSegment>& words) const
{
    return WrittenForm::compose(words, ProperNounList::installed());
}

} // namespace sayloft
