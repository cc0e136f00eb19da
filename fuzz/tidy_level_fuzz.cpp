// The whole Tidy level on arbitrary text and both flags: no crash or undefined behaviour, and
// every protected literal of the (normalised) input comes out unchanged and in order.
#include "FuzzInput.h"
#include "LiteralCheck.h"

#include "format/tidy/TidyLevel.h"
#include "text/Text.h"

using namespace sayloft;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const bool capitalizeFirst = (data[0] & 2) != 0;
    const bool finalPeriodAllowed = (data[0] & 4) != 0;
    const std::u16string raw = fuzz::textFrom(data + 1, size - 1, (data[0] & 1) != 0);

    fuzz::requireLiteralsKept(text::nfc(raw), DeterministicFormat::tidyLevel(raw, capitalizeFirst, finalPeriodAllowed));
    return 0;
}
