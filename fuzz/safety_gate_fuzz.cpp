// The format safety gate on arbitrary pairs: it always returns one of its two arguments
// unchanged, lets an unchanged text through, and its linear-time correction-question pattern
// counts exactly what the plain pattern counts.
#include "FuzzInput.h"

#include "text/DictationTextSafety.h"
#include "text/RegexMatch.h"

#include <cstdlib>

namespace {

using namespace sayloft;

void require(bool condition)
{
    if (!condition)
        std::abort();
}

const std::u16string cues = u"(?:wait|no|actually|sorry|I mean|I meant|scratch that|correction|let me correct that)";
// As designed, and as compiled by the gate (keep in step).
const std::u16string plainQuestionPattern = u"(?i)\\b" + cues + u"(?:[ ,]+(?:oh|wait|no|actually|sorry|I mean|I meant|scratch that|correction|let me correct that))*[ ,]+(?:how|what) about\\b[^.!?\\n]{1,60}\\?";
const std::u16string linearQuestionPattern = u"(?i)\\b(?=wait|no|actually|sorry|I mean|scratch that|correction|let me correct that)(?<!\\b" + cues + u"[ ,]{1,64})" + cues + u"(?:[ ,]+(?:oh|wait|no|actually|sorry|I mean|I meant|scratch that|correction|let me correct that))*[ ,]+(?:how|what) about\\b[^.!?\\n]{1,60}\\?";

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const bool rawUnits = (data[0] & 1) != 0;
    // The first 0xFF byte (or the middle) separates the candidate from the original.
    std::size_t split = 1;
    while (split < size && data[split] != 0xFF)
        ++split;
    if (split == size)
        split = 1 + (size - 1) / 2;
    const std::u16string candidate = fuzz::textFrom(data + 1, split - 1, rawUnits);
    const std::u16string original = fuzz::textFrom(data + split + (split < size ? 1 : 0), size - split - (split < size ? 1 : 0), rawUnits);

    const std::u16string result = DictationTextSafety::safeFormattedText(candidate, original);
    require(result == candidate || result == original);
    require(DictationTextSafety::safeFormattedText(original, original) == original);
    DictationTextSafety::hasUnprotectedConditionalSplit(candidate);

    if (original.size() <= 512)
        require(regex::numberOfMatches(plainQuestionPattern, original) == regex::numberOfMatches(linearQuestionPattern, original));
    return 0;
}
