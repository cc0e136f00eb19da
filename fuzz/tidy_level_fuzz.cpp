// The whole Tidy level on arbitrary text and both flags: no crash or undefined behaviour, and
// every protected literal of the (normalised) input comes out unchanged and in order.
// The Format level's driver gets a target of its own beside this one when it is built.
#include "FuzzInput.h"

#include "format/TidyLevel.h"
#include "text/DictationTextSafety.h"
#include "text/Text.h"
#include "text/TokenTests.h"

#include <cstdio>
#include <cstdlib>

namespace {

using namespace sayloft;

// A web address's trailing ".,!?;:" is the sentence's punctuation, which the level may change
// (as the safety gate allows); everything else of a literal must stay.
std::u16string_view withoutSentencePunctuation(std::u16string_view literal)
{
    const bool quoted = !literal.empty() && std::u16string_view(u"\"\u201C\u2018'`").find(literal.front()) != std::u16string_view::npos;
    if (quoted || literal.find_first_of(u"?#") != std::u16string_view::npos || !DeterministicFormat::isWebAddress(literal))
        return literal;
    while (!literal.empty() && std::u16string_view(u".,!?;:").find(literal.back()) != std::u16string_view::npos)
        literal.remove_suffix(1);
    return literal;
}

// Each literal found in the text, searching on after the previous one.
bool keepsLiteralsInOrder(std::u16string_view input, std::u16string_view output)
{
    std::size_t from = 0;
    for (const std::u16string& whole : DictationTextSafety::protectedSubstrings(input)) {
        const std::u16string_view literal = withoutSentencePunctuation(whole);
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
    if (!keepsLiteralsInOrder(text::nfc(raw), cleaned)) {
        std::fprintf(stderr, "a protected literal changed\n  input:  %s\n  output: %s\n",
            text::toUtf8(text::nfc(raw)).c_str(), text::toUtf8(cleaned).c_str());
        for (const std::u16string& literal : DictationTextSafety::protectedSubstrings(text::nfc(raw)))
            std::fprintf(stderr, "  literal: [%s]\n", text::toUtf8(literal).c_str());
        std::abort();
    }
    return 0;
}
