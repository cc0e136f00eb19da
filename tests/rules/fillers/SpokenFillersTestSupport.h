/*
 * Runs the remover over tables of UTF-8 pairs, converting to UTF-16 on the way in and back on the
 * way out. Tests can go through the whole remover or through a single token pass, which shows what
 * one pass leaves for the next.
 */
#pragma once
// Table-driven checks of the filler remover, in UTF-8 for readable tables.
#include <initializer_list>
#include <string>

#include <gtest/gtest.h>

#include "rules/fillers/SpokenFillers.h"
#include "text/Text.h"

namespace sayloft::testing {

// Both texts are UTF-8; the input is also printed when its row fails.
struct FillerCase {
    std::string input;
    std::string expected;
};

// The whole remover.
inline std::string withoutFillers(const std::string& input, bool capitalizeFirst = true, FormatEdits* edits = nullptr)
{
    // Takes the edits when the caller passes no list of its own.
    FormatEdits local;
    return text::toUtf8(SpokenFillers::remove(text::fromUtf8(input), capitalizeFirst, edits ? *edits : local));
}

// One token pass.
inline std::string afterOnePass(const std::string& input, bool capitalizeFirst = true)
{
    return text::toUtf8(SpokenFillers::removeTokenFillers(text::fromUtf8(input), capitalizeFirst));
}

inline void expectRemovals(std::initializer_list<FillerCase> cases, bool capitalizeFirst = true)
{
    for (const FillerCase& c : cases)
        EXPECT_EQ(withoutFillers(c.input, capitalizeFirst), c.expected) << "input: " << c.input;
}

inline void expectOnePass(std::initializer_list<FillerCase> cases, bool capitalizeFirst = true)
{
    for (const FillerCase& c : cases)
        EXPECT_EQ(afterOnePass(c.input, capitalizeFirst), c.expected) << "input: " << c.input;
}

// Each input comes back exactly as it went in.
inline void expectUnchanged(std::initializer_list<std::string> inputs, bool capitalizeFirst = true)
{
    for (const std::string& input : inputs) {
        // A fresh list for each input, so a recorded edit is blamed on the right one.
        FormatEdits edits;
        EXPECT_EQ(withoutFillers(input, capitalizeFirst, &edits), input);
        EXPECT_TRUE(edits.empty()) << "input: " << input;
    }
}

} // namespace sayloft::testing
