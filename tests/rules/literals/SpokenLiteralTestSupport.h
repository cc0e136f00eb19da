#pragma once
// Helpers for the spoken-literal tests: token arrays from plain text and a walk that tries a
// single converter, so each converter's table shows its behaviour on its own.
#include "rules/literals/SpokenLiterals.h"
#include "text/Text.h"

#include <functional>
#include <string>
#include <string_view>

namespace sayloft::literaltest {

inline Tokens tokensOf(std::string_view utf8)
{
    return text::splitAtSpacesAndTabs(text::fromUtf8(utf8));
}

// Tokens joined with single spaces, as the tidy pass joins them.
inline std::string shown(const Tokens& tokens)
{
    return text::toUtf8(text::join(tokens, u" "));
}

inline std::string shown(std::string_view utf8)
{
    return shown(tokensOf(utf8));
}

// What the driver would do with only this converter: (tokens, position, output so far).
using SingleConverter = std::function<DeterministicFormat::LiteralMatch(const Tokens&, std::size_t, const Tokens&)>;

inline Tokens walkWith(const SingleConverter& convert, const Tokens& tokens)
{
    Tokens output;
    std::size_t at = 0;
    while (at < tokens.size()) {
        auto match = convert(tokens, at, output);
        if (match) {
            output.insert(output.end(), match->tokens.begin(), match->tokens.end());
            at += match->consumed;
        } else {
            output.push_back(tokens[at]);
            ++at;
        }
    }
    return output;
}

inline std::string walked(const SingleConverter& convert, std::string_view utf8)
{
    return shown(walkWith(convert, tokensOf(utf8)));
}

struct LiteralCase {
    const char* input;
    const char* expected; // nullptr = unchanged
};

inline std::string expectedOf(const LiteralCase& c)
{
    return c.expected ? std::string(c.expected) : std::string(c.input);
}

} // namespace sayloft::literaltest
