#pragma once
// Table-driven checks of one layout rule: input -> text and the rule ids of the edits it appended.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "rules/common/FormatEdit.h"
#include "text/Text.h"

namespace sayloft::DeterministicFormat::testing {

struct LayoutCase {
    std::u16string input;
    std::u16string expected;
    std::vector<std::u16string> rules; // rule ids of the appended edits, in order
};

using LayoutRule = std::function<std::u16string(std::u16string_view, FormatEdits&)>;

inline std::vector<std::u16string> ruleIds(const FormatEdits& edits)
{
    std::vector<std::u16string> ids;
    for (const FormatEdit& edit : edits)
        ids.push_back(edit.rule);
    return ids;
}

inline std::string printable(std::u16string_view text)
{
    std::string out;
    for (char c : text::toUtf8(text)) {
        if (c == '\n')
            out += "\\n";
        else
            out += c;
    }
    return out;
}

// Every case: the expected text, the expected rule ids, an earlier edit left alone, and no edit
// that changed nothing.
inline void expectLayout(const LayoutRule& rule, const std::vector<LayoutCase>& cases)
{
    const FormatEdit earlier{u"earlier-rule", u"a", u"b"};
    for (const LayoutCase& c : cases) {
        FormatEdits edits{earlier};
        const std::u16string result = rule(c.input, edits);
        EXPECT_EQ(printable(result), printable(c.expected)) << "input: " << printable(c.input);
        ASSERT_FALSE(edits.empty());
        EXPECT_EQ(edits.front(), earlier);
        edits.erase(edits.begin());
        std::vector<std::string> got;
        for (const std::u16string& id : ruleIds(edits))
            got.push_back(text::toUtf8(id));
        std::vector<std::string> want;
        for (const std::u16string& id : c.rules)
            want.push_back(text::toUtf8(id));
        EXPECT_EQ(got, want) << "input: " << printable(c.input);
        if (c.rules.empty())
            continue;
        for (const FormatEdit& edit : edits)
            EXPECT_NE(edit.before, edit.after) << "input: " << printable(c.input);
    }
}

} // namespace sayloft::DeterministicFormat::testing
