#pragma once
// The two placeholder tokens that carry line and paragraph breaks through every token rule.
#include <string>
#include <vector>

namespace sayloft {

// A transcript split into word tokens (punctuation attached) and break tokens.
using Tokens = std::vector<std::u16string>;

namespace DeterministicFormat {

// U+0001 cannot come from a spoken word, so these never collide with real text.
inline const std::u16string lineBreakToken = u"\u0001NL";
inline const std::u16string paragraphBreakToken = u"\u0001PP";

inline bool isBreakToken(const std::u16string& token)
{
    return token == lineBreakToken || token == paragraphBreakToken;
}

} // namespace DeterministicFormat
} // namespace sayloft
