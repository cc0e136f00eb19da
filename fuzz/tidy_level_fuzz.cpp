// The whole Tidy level on arbitrary text and both flags: no crash or undefined behaviour, and
// every protected literal of the (normalised) input comes out unchanged and in order.
// The Format level's driver gets a target of its own beside this one when it is built.
#include "FuzzInput.h"

#include "format/TidyLevel.h"
#include "text/DictationTextSafety.h"
#include "text/Text.h"

#include <cstdlib>

namespace {

using namespace sayloft;

void require(bool condition)
{
    if (!condition)
        std::abort();
}

// Each literal found in the text, searching on after the previous one.
bool keepsLiteralsInOrder(std::u16string_view input, std::u16string_view output)
{
    std::size_t from = 0;
    for (const std::u16string& literal : DictationTextSafety::protectedSubstrings(input)) {
        const std::size_t at = output.find(literal, from);
        if (at == std::u16string_view::npos)
            return false;
        from = at + literal.size();
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const bool capitalizeFirst = (data[0] & 2) != 0;
    const bool finalPeriodAllowed = (data[0] & 4) != 0;
    const std::u16string raw = fuzz::textFrom(data + 1, size - 1, (data[0] & 1) != 0);

    const std::u16string cleaned = DeterministicFormat::tidyLevel(raw, capitalizeFirst, finalPeriodAllowed);
    require(keepsLiteralsInOrder(text::nfc(raw), cleaned));
    return 0;
}
