// The whole Format level (tidy, fillers, corrections, the layout chain and its checks) on
// arbitrary text and both flags: no crash or undefined behaviour, and every protected literal
// of the (normalised) input comes out unchanged and in order.
#include "FuzzInput.h"
#include "LiteralCheck.h"

#include "format/FormatLevel.h"
#include "text/DictationTextSafety.h"
#include "text/Text.h"

#include <cstdio>
#include <cstdlib>

using namespace sayloft;
using sayloft::fuzz::keepsLiteralsInOrder;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const bool capitalizeFirst = (data[0] & 2) != 0;
    const bool atLineStart = (data[0] & 4) != 0;
    const std::u16string raw = fuzz::textFrom(data + 1, size - 1, (data[0] & 1) != 0);

    const std::u16string cleaned = DeterministicFormat::format(raw, capitalizeFirst, atLineStart).text;
    if (!keepsLiteralsInOrder(text::nfc(raw), cleaned)) {
        std::fprintf(stderr, "a protected literal changed\n  input:  %s\n  output: %s\n",
            text::toUtf8(text::nfc(raw)).c_str(), text::toUtf8(cleaned).c_str());
        for (const std::u16string& literal : DictationTextSafety::protectedSubstrings(text::nfc(raw)))
            std::fprintf(stderr, "  literal: [%s]\n", text::toUtf8(literal).c_str());
        std::abort();
    }
    return 0;
}
