/*
 * Rewrites a token list from left to right, replacing spoken literals and copying the rest. At
 * each token that is not a break, convertAt offers the position to the converters in turn; a match
 * adds its replacement to the output and moves the position past the tokens it used. Converters
 * look ahead in the input but back into the output, so their left context is text that has already
 * been converted. The remaining functions are small readers of punctuation and digits.
 */
#include "rules/literals/SpokenLiterals.h"

#include "rules/literals/ScaleWords.h"
#include "rules/literals/SpokenDates.h"
#include "rules/literals/SpokenEmail.h"
#include "rules/literals/SpokenZipPhone.h"
#include "rules/literals/StateZip.h"
#include "text/DictationTextSafety.h"
#include "text/Text.h"
#include "text/TextRange.h"
#include "text/TokenTests.h"

#include <vector>

namespace sayloft::DeterministicFormat {

namespace {

bool isLetterOrNumber(char32_t c)
{
    return text::isLetter(c) || text::isNumber(c);
}

// One flag per token: the token shares a code unit with a protected span of the joined text.
std::vector<bool> protectedFlags(const Tokens& tokens)
{
    // Offsets below count UTF-16 units in this joined text. The one-space separator is what makes
    // each step size + 1: "see" starts at 0 and the next token at 4.
    const std::u16string joined = text::join(tokens, u" ");
    const TextRanges spans = DictationTextSafety::protectedRanges(joined);
    std::vector<bool> flags(tokens.size(), false);
    std::size_t offset = 0;
    for (std::size_t k = 0; k < tokens.size(); ++k) {
        flags[k] = intersectsAny(TextRange{offset, tokens[k].size()}, spans);
        offset += tokens[k].size() + 1;
    }
    return flags;
}

LiteralMatch convertAt(const Tokens& tokens, std::size_t at, const Tokens& output, bool isProtected)
{
    // Points into output, so it is valid only until output is next changed; it is null at the
    // start of the text.
    const std::u16string* previous = output.empty() ? nullptr : &output.back();
    if (auto match = convertSpokenISODate(tokens, at))
        return match;
    if (auto match = convertMonthOrdinal(tokens, at, previous))
        return match;
    if (auto match = convertOrdinalOfMonth(tokens, at, previous))
        return match;
    if (auto match = convertBirthDate(tokens, at, previous))
        return match;
    // Copies at most the last two output tokens, fewer near the start of the text.
    const Tokens context(output.size() > 2 ? output.end() - 2 : output.begin(), output.end());
    if (auto match = convertSpokenZipCode(tokens, at, context))
        return match;
    if (auto match = convertSpokenPhoneNumber(tokens, at, output))
        return match;
    if (auto match = convertStateAndZip(tokens, at))
        return match;
    if (auto match = convertSpokenEmail(tokens, at))
        return match;
    // Protection holds back only the scale-word step; the converters above run on protected tokens
    // as well.
    if (!isProtected)
        return convertVagueScale(tokens, at, output);
    return std::nullopt;
}

} // namespace

Tokens convertSpokenLiterals(const Tokens& tokens)
{
    if (tokens.empty())
        return tokens;
    // Computed once and indexed by input position, so the flags stay right even when the output
    // has grown shorter than the input read so far.
    const std::vector<bool> isProtected = protectedFlags(tokens);
    Tokens output;
    output.reserve(tokens.size());
    std::size_t position = 0;
    while (position < tokens.size()) {
        LiteralMatch match;
        if (!isBreakToken(tokens[position]))
            match = convertAt(tokens, position, output, isProtected[position]);
        // A converter always consumes at least the token it stands on; never more than remain.
        if (match && match->consumed >= 1 && match->consumed <= tokens.size() - position) {
            // A replacement pushed here becomes the left context of the next position.
            for (auto& token : match->tokens)
                output.push_back(std::move(token));
            position += match->consumed;
        } else {
            output.push_back(tokens[position]);
            ++position;
        }
    }
    return output;
}

std::u16string leadingPunctuation(std::u16string_view token)
{
    // Walks by code point so that a surrogate pair is not split. "+" counts as content: "(+1"
    // gives "(".
    for (std::size_t at = 0; at < token.size(); at = text::nextCodePointIndex(token, at)) {
        char32_t c = text::codePointAt(token, at);
        if (isLetterOrNumber(c) || c == U'+')
            return std::u16string(token.substr(0, at));
    }
    return std::u16string(token);
}

std::u16string trailingPunctuation(std::u16string_view token)
{
    // Moves back over whole code points: "five)." gives ").".
    std::size_t end = token.size();
    while (end > 0 && !isLetterOrNumber(text::codePointBefore(token, end)))
        end = text::previousCodePointIndex(token, end);
    return std::u16string(token.substr(end));
}

std::optional<int64_t> decimalValue(std::u16string_view digits)
{
    if (digits.empty())
        return std::nullopt;
    int64_t value = 0;
    for (char16_t c : digits) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
        // Both steps are checked, so a long run of digits gives nothing instead of wrapping.
        // Leading zeros are harmless: "007" is 7. A sign is refused by the range test above.
        if (__builtin_mul_overflow(value, int64_t{10}, &value) || __builtin_add_overflow(value, int64_t{c - u'0'}, &value))
            return std::nullopt;
    }
    return value;
}

const std::unordered_map<std::u16string, int>& digitWords()
{
    static const std::unordered_map<std::u16string, int> table{
        {u"zero", 0}, {u"oh", 0}, {u"o", 0}, {u"one", 1}, {u"two", 2}, {u"three", 3},
        {u"four", 4}, {u"five", 5}, {u"six", 6}, {u"seven", 7}, {u"eight", 8}, {u"nine", 9},
    };
    return table;
}

std::optional<int> singleSpokenDigit(std::u16string_view token)
{
    const std::u16string word = wordForm(token);
    if (auto it = digitWords().find(word); it != digitWords().end())
        return it->second;
    // The length test keeps "12" from being read as its first digit.
    if (word.size() == 1 && word[0] >= u'0' && word[0] <= u'9')
        return word[0] - u'0';
    return std::nullopt;
}

std::u16string keptClosingMarks(const Tokens& tokens, std::size_t lastConsumed)
{
    bool textFollows = false;
    // Break tokens do not count as following text, so marks before a final line break are dropped
    // too.
    for (std::size_t k = lastConsumed + 1; k < tokens.size() && !textFollows; ++k)
        textFollows = !isBreakToken(tokens[k]);
    if (!textFollows || lastConsumed >= tokens.size())
        return {};
    std::u16string kept;
    // Marks keep their order, and others such as commas are dropped: "com)," in mid-text keeps
    // ")".
    for (char16_t c : trailingPunctuation(tokens[lastConsumed]))
        if (c == u'?' || c == u'!' || c == u')' || c == u'.')
            kept += c;
    return kept;
}

} // namespace sayloft::DeterministicFormat
