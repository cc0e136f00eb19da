#pragma once
// Table-driven checks of the self-correction resolver, in UTF-8 for readable tables.
#include <initializer_list>
#include <string>

#include <gtest/gtest.h>

#include "rules/corrections/SpokenCorrections.h"
#include "text/Text.h"

namespace sayloft::testing {

struct CorrectionCase {
    std::string input;
    std::string expected;
};

inline std::string resolved(const std::string& input, bool capitalizeFirst = true, FormatEdits* edits = nullptr)
{
    FormatEdits local;
    return text::toUtf8(SpokenCorrections::apply(text::fromUtf8(input), capitalizeFirst, edits ? *edits : local));
}

inline void expectResolutions(std::initializer_list<CorrectionCase> cases, bool capitalizeFirst = true)
{
    for (const CorrectionCase& c : cases)
        EXPECT_EQ(resolved(c.input, capitalizeFirst), c.expected) << "input: " << c.input;
}

// Each text comes back as it was.
inline void expectUnchanged(std::initializer_list<const char*> texts, bool capitalizeFirst = true)
{
    for (const char* text : texts)
        EXPECT_EQ(resolved(text, capitalizeFirst), text) << "input: " << text;
}

} // namespace sayloft::testing
