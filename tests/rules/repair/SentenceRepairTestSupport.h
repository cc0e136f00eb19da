#pragma once
// Token lists written as plain text for the sentence-repair and spoken-punctuation tables:
// words split at blanks, "¶" standing for the line-break token and "§" for the paragraph break.
#include "text/BreakTokens.h"
#include "text/Text.h"

#include <string>
#include <string_view>

namespace sayloft::testing {

inline Tokens tokens(std::string_view utf8)
{
    Tokens result;
    for (std::u16string& piece : text::splitAtSpacesAndTabs(text::fromUtf8(utf8))) {
        if (piece == u"¶")
            result.push_back(DeterministicFormat::lineBreakToken);
        else if (piece == u"§")
            result.push_back(DeterministicFormat::paragraphBreakToken);
        else
            result.push_back(std::move(piece));
    }
    return result;
}

inline std::string joined(const Tokens& list)
{
    std::string out;
    for (const std::u16string& token : list) {
        if (!out.empty())
            out += ' ';
        if (token == DeterministicFormat::lineBreakToken)
            out += "¶";
        else if (token == DeterministicFormat::paragraphBreakToken)
            out += "§";
        else
            out += text::toUtf8(token);
    }
    return out;
}

// Runs a token rule over text written as above and gives its result the same way.
template <typename Rule>
std::string through(Rule rule, std::string_view utf8)
{
    return joined(rule(tokens(utf8)));
}

struct TextCase {
    std::string in;
    std::string out;
};

} // namespace sayloft::testing
