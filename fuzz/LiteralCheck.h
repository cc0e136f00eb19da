#pragma once
// The invariant both level targets check: every protected literal of the input comes out
// unchanged and in order. A web address's trailing ".,!?;:" is the sentence's punctuation,
// which a level may change (as the safety gate allows); everything else of a literal must stay.
#include "text/DictationTextSafety.h"
#include "text/Text.h"
#include "text/TokenTests.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace sayloft::fuzz {

inline std::u16string_view withoutSentencePunctuation(std::u16string_view literal)
{
    const bool quoted = !literal.empty() && std::u16string_view(u"\"\u201C\u2018'`").find(literal.front()) != std::u16string_view::npos;
    if (quoted || literal.find_first_of(u"?#") != std::u16string_view::npos || !DeterministicFormat::isWebAddress(literal))
        return literal;
    while (!literal.empty() && std::u16string_view(u".,!?;:").find(literal.back()) != std::u16string_view::npos)
        literal.remove_suffix(1);
    return literal;
}

// Each literal found in the output, searching on after the previous one.
inline bool keepsLiteralsInOrder(std::u16string_view input, std::u16string_view output)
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

// Aborts, printing the input, the output and the input's literals, when a literal of `input`
// did not come out of the level unchanged and in order.
inline void requireLiteralsKept(std::u16string_view input, std::u16string_view output)
{
    if (keepsLiteralsInOrder(input, output))
        return;
    std::fprintf(stderr, "a protected literal changed\n  input:  %s\n  output: %s\n", text::toUtf8(input).c_str(),
        text::toUtf8(output).c_str());
    for (const std::u16string& literal : DictationTextSafety::protectedSubstrings(input))
        std::fprintf(stderr, "  literal: [%s]\n", text::toUtf8(literal).c_str());
    std::abort();
}

} // namespace sayloft::fuzz
