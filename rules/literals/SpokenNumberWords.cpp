/*
 * Reads spoken English numbers and supplies regex pieces that match numbers, times, amounts and
 * content words. parseNumber turns a whole text into one value. readSpokenCardinal and
 * readSpokenOrdinal instead start at a word index and return a value with the number of words
 * used, built up from smaller readers for below a hundred and below a thousand. The word tables
 * are shared by these paths and hold lower-case forms, so the index-based readers expect
 * lower-case words. The patterns are fragments for larger expressions, each built on first use and
 * kept.
 */
#include "rules/literals/SpokenNumberWords.h"

#include <array>
#include <utility>
#include <vector>

#include "rules/common/SpokenCorrectionsRegex.h"
#include "text/Text.h"

namespace sayloft::SpokenCorrections {

namespace {

// Holds neither zero nor the scale words: "hundred" and "thousand" multiply what stands before
// them, so the readers handle them separately.
constexpr std::array<std::pair<std::u16string_view, int64_t>, 27> numberWords{{
    {u"one", 1}, {u"two", 2}, {u"three", 3}, {u"four", 4}, {u"five", 5}, {u"six", 6},
    {u"seven", 7}, {u"eight", 8}, {u"nine", 9}, {u"ten", 10}, {u"eleven", 11},
    {u"twelve", 12}, {u"thirteen", 13}, {u"fourteen", 14}, {u"fifteen", 15},
    {u"sixteen", 16}, {u"seventeen", 17}, {u"eighteen", 18}, {u"nineteen", 19},
    {u"twenty", 20}, {u"thirty", 30}, {u"forty", 40}, {u"fifty", 50}, {u"sixty", 60},
    {u"seventy", 70}, {u"eighty", 80}, {u"ninety", 90},
}};

std::optional<int64_t> numberWordValue(std::u16string_view word)
{
    for (const auto& [name, value] : numberWords)
        if (name == word)
            return value;
    return std::nullopt;
}

// Ends at "ninetieth", so "hundredth" has no value here.
constexpr std::array<std::pair<std::u16string_view, int64_t>, 27> ordinalNumberWords{{
    {u"first", 1}, {u"second", 2}, {u"third", 3}, {u"fourth", 4}, {u"fifth", 5}, {u"sixth", 6},
    {u"seventh", 7}, {u"eighth", 8}, {u"ninth", 9}, {u"tenth", 10}, {u"eleventh", 11},
    {u"twelfth", 12}, {u"thirteenth", 13}, {u"fourteenth", 14}, {u"fifteenth", 15},
    {u"sixteenth", 16}, {u"seventeenth", 17}, {u"eighteenth", 18}, {u"nineteenth", 19},
    {u"twentieth", 20}, {u"thirtieth", 30}, {u"fortieth", 40}, {u"fiftieth", 50},
    {u"sixtieth", 60}, {u"seventieth", 70}, {u"eightieth", 80}, {u"ninetieth", 90},
}};

std::optional<int64_t> ordinalWordValue(std::u16string_view word)
{
    for (const auto& [name, value] : ordinalNumberWords)
        if (name == word)
            return value;
    return std::nullopt;
}

// Leaves out 10, because "ten" takes no unit after it: "ten five" is not 15.
bool isTens(int64_t value)
{
    return value >= 20 && value <= 90 && value % 10 == 0;
}

// Past the end it gives an empty view, which matches no number word, so readers can look ahead
// without a bounds check. The view points into `words` and must not outlive it.
std::u16string_view wordAt(const std::vector<std::u16string>& words, std::size_t at)
{
    return at < words.size() ? std::u16string_view(words[at]) : std::u16string_view();
}

// "seven", "seventeen", "forty", "forty two" (or "forty-two").
std::optional<SpokenNumberRead> readBelowHundred(const std::vector<std::u16string>& words, std::size_t at)
{
    const std::u16string_view word = wordAt(words, at);
    // A hyphenated word must be a complete tens-and-unit pair. "forty-two" gives 42 from one word;
    // "twenty-ten" gives nothing, with no fallback to "twenty".
    if (const auto dash = word.find(u'-'); dash != std::u16string_view::npos) {
        const auto tens = numberWordValue(word.substr(0, dash));
        const auto unit = numberWordValue(word.substr(dash + 1));
        if (tens && unit && isTens(*tens) && *unit <= 9)
            return SpokenNumberRead{*tens + *unit, 1};
        return std::nullopt;
    }
    const auto value = numberWordValue(word);
    if (!value)
        return std::nullopt;
    // The unit joins only if it is 1 to 9: "forty two" is 42 in two words, while "forty ten" is 40
    // in one.
    if (isTens(*value))
        if (const auto unit = numberWordValue(wordAt(words, at + 1)); unit && *unit <= 9)
            return SpokenNumberRead{*value + *unit, 2};
    return SpokenNumberRead{*value, 1};
}

// What follows "hundred" or "thousand": an optional "and" only where more of the number comes.
std::optional<SpokenNumberRead> readRest(const std::vector<std::u16string>& words, std::size_t at,
    std::optional<SpokenNumberRead> (*reader)(const std::vector<std::u16string>&, std::size_t))
{
    if (auto rest = reader(words, at))
        return rest;
    // "and" is counted only when a number follows. In "two hundred and forty" the rest is 40 in
    // two words; in "two hundred and we" the "and" stays unread.
    if (wordAt(words, at) == u"and")
        if (auto rest = reader(words, at + 1))
            return SpokenNumberRead{rest->value, rest->words + 1};
    return std::nullopt;
}

// Below a thousand, and "twelve hundred forty" (hundreds counted past ten).
std::optional<SpokenNumberRead> readBelowThousand(const std::vector<std::u16string>& words, std::size_t at)
{
    std::optional<SpokenNumberRead> count = readBelowHundred(words, at);
    // "a" counts as one only directly before "hundred", so an ordinary article is not taken for a
    // number.
    if (!count && wordAt(words, at) == u"a" && wordAt(words, at + 1) == u"hundred")
        count = SpokenNumberRead{1, 1};
    if (!count)
        return std::nullopt;
    std::size_t next = at + count->words;
    if (wordAt(words, next) != u"hundred")
        return count;
    // For "twelve hundred forty", count is 12 in one word, read becomes 1200 in two, and the rest
    // makes 1240 in three. The result can therefore reach 9999, which is why readSpokenCardinal
    // tests for 1000.
    SpokenNumberRead read{count->value * 100, count->words + 1};
    if (auto rest = readRest(words, next + 1, readBelowHundred))
        return SpokenNumberRead{read.value + rest->value, read.words + rest->words};
    return read;
}

// An optional sign and ASCII digits only, nothing else.
std::optional<int64_t> parseDigits(std::u16string_view text)
{
    size_t index = 0;
    bool negative = false;
    if (index < text.size() && (text[index] == u'+' || text[index] == u'-')) {
        negative = text[index] == u'-';
        ++index;
    }
    // Empty text and a lone sign hold no digits and give nothing.
    if (index == text.size())
        return std::nullopt;
    int64_t value = 0;
    for (; index < text.size(); ++index) {
        const char16_t c = text[index];
        if (c < u'0' || c > u'9')
            return std::nullopt;
        const int64_t digit = c - u'0';
        // Accumulate towards the sign so that the most negative value still fits.
        if (__builtin_mul_overflow(value, 10, &value))
            return std::nullopt;
        // For "-42" the value goes 0, -4, -42.
        if (negative ? __builtin_sub_overflow(value, digit, &value)
                     : __builtin_add_overflow(value, digit, &value))
            return std::nullopt;
    }
    return value;
}

std::u16string buildSpokenNumberPattern()
{
    const std::u16string units = u"(?:one|two|three|four|five|six|seven|eight|nine)";
    // Covers one to nineteen, units included, so belowHundred needs no separate branch for them.
    const std::u16string teens =
        u"(?:one|two|three|four|five|six|seven|eight|nine|ten|eleven|twelve|thirteen|fourteen|"
        u"fifteen|sixteen|seventeen|eighteen|nineteen)";
    const std::u16string tens =
        u"(?:twenty|thirty|forty|fifty|sixty|seventy|eighty|ninety)(?:[- ]" + units + u")?";
    const std::u16string belowHundred = u"(?:" + teens + u"|" + tens + u")";
    // The count before "hundred" is one to nine here, narrower than in readBelowThousand: "twelve
    // hundred" is matched only as far as "twelve".
    const std::u16string hundreds =
        units + u"[ ]+hundred(?:[ ]+(?:and[ ]+)?" + belowHundred + u")?";
    const std::u16string belowThousand = u"(?:" + hundreds + u"|" + belowHundred + u")";
    // Longer forms come first, so "two hundred" is not cut to "two" when the hundred form fits.
    // There are no word boundaries, and "four" stands before "fourteen" in its list, so the
    // surrounding expression must bound the end for the longer word to be reached. The groups do
    // not capture, which keeps the group numbers of an enclosing expression unchanged.
    return u"(?i:(?:" + belowThousand + u")[ ]+thousand(?:[ ]+(?:and[ ]+)?" + belowThousand
        + u")?|" + belowThousand + u")";
}

} // namespace

std::optional<int64_t> parseNumber(std::u16string_view text)
{
    // Commas are dropped wherever they stand, so "1,250" reads as 1250. Digits may carry a sign
    // and may be zero, unlike number words, which must come to at least 1.
    std::u16string digits;
    digits.reserve(text.size());
    for (char16_t c : text)
        if (c != u',')
            digits.push_back(c);
    if (!digits.empty())
        if (auto value = parseDigits(digits))
            return value;

    // Starts again from the original text, commas included, so "one, two" fails at "one,". Hyphens
    // become spaces, which lets "forty-five" be summed as two words.
    std::u16string lower = text::lowercased(text);
    for (char16_t& c : lower)
        if (c == u'-')
            c = u' ';
    const std::vector<std::u16string> words = text::splitAtWhitespace(lower);
    if (words.empty())
        return std::nullopt;

    // `group` holds the part since the last "thousand", `total` the finished thousands. "two
    // thousand three hundred and forty-five" takes group to 2, total to 2000 and group to 0, then
    // group to 3, 300, 340 and 345, giving 2345. Word order within a group is not checked.
    int64_t total = 0;
    int64_t group = 0;
    for (const std::u16string& word : words) {
        if (word == u"and")
            continue;
        if (auto value = numberWordValue(word)) {
            if (__builtin_add_overflow(group, *value, &group))
                return std::nullopt;
        } else if (word == u"hundred") {
            // A scale word needs a count before it, so "hundred" alone gives nothing.
            if (group < 1 || __builtin_mul_overflow(group, 100, &group))
                return std::nullopt;
        } else if (word == u"thousand") {
            int64_t thousands = 0;
            if (group < 1 || __builtin_mul_overflow(group, 1000, &thousands)
                || __builtin_add_overflow(total, thousands, &total))
                return std::nullopt;
            group = 0;
        } else {
            return std::nullopt;
        }
    }
    int64_t result = 0;
    // Rejects text made only of "and", which leaves both sums at 0.
    if (__builtin_add_overflow(total, group, &result) || result < 1)
        return std::nullopt;
    return result;
}

// Looks up a single lower-case word: "forty" is 40, while "forty-two" and "hundred" give nothing.
std::optional<int64_t> spokenNumberWordValue(std::u16string_view word)
{
    return numberWordValue(word);
}

std::optional<SpokenNumberRead> readSpokenCardinal(const std::vector<std::u16string>& words, std::size_t at)
{
    std::optional<SpokenNumberRead> count = readBelowThousand(words, at);
    // "a hundred" was already handled by readBelowThousand; this adds "a thousand" in the same
    // way.
    if (!count && wordAt(words, at) == u"a" && wordAt(words, at + 1) == u"thousand")
        count = SpokenNumberRead{1, 1};
    if (!count)
        return std::nullopt;
    const std::size_t next = at + count->words;
    // A count of 1000 or more takes no further scale word: "twelve hundred thousand" returns 1200
    // in two words and leaves "thousand" unread.
    if (wordAt(words, next) != u"thousand" || count->value >= 1000)
        return count;
    SpokenNumberRead read{count->value * 1000, count->words + 1};
    // "three thousand and five" is 3000 in two words plus 5 in two, so 3005 in four. A rest of
    // 1000 or more is not added: "two thousand twelve hundred" returns 2000.
    if (auto rest = readRest(words, next + 1, readBelowThousand); rest && rest->value < 1000)
        return SpokenNumberRead{read.value + rest->value, read.words + rest->words};
    return read;
}

// Reads 1 to 99. The last part must be an ordinal, so "twenty-first" gives 21 in one word and
// "twenty first" gives 21 in two, while "twenty-one" and a bare "twenty" give nothing.
std::optional<SpokenNumberRead> readSpokenOrdinal(const std::vector<std::u16string>& words, std::size_t at)
{
    const std::u16string_view word = wordAt(words, at);
    if (const auto dash = word.find(u'-'); dash != std::u16string_view::npos) {
        const auto tens = numberWordValue(word.substr(0, dash));
        const auto unit = ordinalWordValue(word.substr(dash + 1));
        if (tens && unit && isTens(*tens) && *unit <= 9)
            return SpokenNumberRead{*tens + *unit, 1};
        return std::nullopt;
    }
    if (const auto value = ordinalWordValue(word))
        return SpokenNumberRead{*value, 1};
    if (const auto tens = numberWordValue(word); tens && isTens(*tens))
        if (const auto unit = ordinalWordValue(wordAt(words, at + 1)); unit && *unit <= 9)
            return SpokenNumberRead{*tens + *unit, 2};
    return std::nullopt;
}

std::u16string unitKey(std::u16string_view phrase)
{
    // Only the last word of the phrase decides the key; a blank phrase gives an empty one.
    const std::vector<std::u16string> words = text::splitAtWhitespace(phrase);
    if (words.empty())
        return {};
    std::u16string word = text::lowercased(words.back());
    // Tested before the other endings because a word in "ies" also ends in "es" and "s": "berries"
    // must become "berry", not "berri".
    if (word.ends_with(u"ies") && text::graphemeCount(word) >= 4) {
        word.resize(word.size() - 3);
        word += u"y";
    } else if (word.ends_with(u"es") && text::graphemeCount(word) >= 4) {
        word.resize(word.size() - 2);
    } else if (word.ends_with(u"s") && text::graphemeCount(word) >= 3) {
        word.resize(word.size() - 1);
    }
    return word;
}

bool endsInRatioLead(std::u16string_view text)
{
    // Matches when the text stops just where the second number of a ratio, or more of it, would
    // come: "three out of " or "3 of five ". The end anchor follows a required blank, so "3 of"
    // without one does not match. The lookbehind keeps the first number from starting inside a
    // longer word or number.
    static const std::u16string pattern =
        uR"re((?i)(?<![\p{L}\p{N}])(?:\d+(?:[.,]\d+)?|(?:one|two|three|four|five|six|seven|eight|nine|ten|eleven|twelve|thirteen|fourteen|fifteen|sixteen|seventeen|eighteen|nineteen|twenty|thirty|forty|fifty|sixty|seventy|eighty|ninety|hundred|thousand)(?:[- \t]+(?:one|two|three|four|five|six|seven|eight|nine|hundred|thousand|and))*)[ \t]+(?:out[ \t]+of|of|over)[ \t]+(?:(?:one|two|three|four|five|six|seven|eight|nine|ten|eleven|twelve|thirteen|fourteen|fifteen|sixteen|seventeen|eighteen|nineteen|twenty|thirty|forty|fifty|sixty|seventy|eighty|ninety|hundred|thousand)(?:[- \t]+(?:one|two|three|four|five|six|seven|eight|nine|hundred|thousand|and))*[ \t]+)?$)re";
    return contains(pattern, text);
}

const std::u16string& spokenNumberPattern()
{
    static const std::u16string pattern = buildSpokenNumberPattern();
    return pattern;
}

const std::u16string& numberPattern()
{
    // The literal opens a group that the final ")" closes. Its first branch takes an optional sign
    // and comma groups, as in "+1,250", and parseNumber can read that form.
    static const std::u16string pattern =
        uR"re((?:[+-]?\d+(?:,\d{3})*|)re" + spokenNumberPattern() + u")";
    return pattern;
}

const std::u16string& contentWordPattern()
{
    // The first lookahead refuses the listed words as whole words, so "or" fails but "order"
    // passes. The second refuses contractions such as "don't" and "we're", while "Anna's" passes.
    // There is no boundary on the left: the enclosing expression must place this at the start of a
    // word, or "or" could match from its "r".
    static const std::u16string pattern =
        uR"re((?!(?i:and|or|for|on|in|with|to|from|of|at|by|if|when|before|after|but|period|comma|colon|semicolon|yes|no|okay|ok|maybe|please|thanks|is|are|was|were|be|been|being|am|do|does|did|has|have|had|will|would|can|could|should|must|may|might|shall|it|its|that|this|these|those|there|here|then|than|so|as|not|already|also|just|still|only|very|too|more|less|most|much|many|some|any|all|every|either|neither|both|my|your|our|their|his|her|him|them|they|we|you|i|he|she|who|what|which|where|why|how|one|two|three|four|five|six|seven|eight|nine|ten)\b)(?!\p{L}+(?:n['’]t|['’](?:re|ve|ll|d|m))\b)\p{L}[\p{L}\p{M}'’\-]*)re";
    return pattern;
}

const std::u16string& timeWordPattern()
{
    // The optional day part is taken along when present, so "Friday evening" matches as one time
    // and "Friday" still matches alone.
    static const std::u16string pattern =
        uR"re((?:(?i:Monday|Tuesday|Wednesday|Thursday|Friday|Saturday|Sunday|today|tomorrow|tonight)(?:[ \t]+(?i:morning|afternoon|evening|night))?|(?i:now|(?:in the|this)[ \t]+(?:morning|afternoon|evening))))re";
    return pattern;
}

const std::u16string& dayPartMarkPattern()
{
    // The same marks are spelled out again in clockPattern and amountPattern, so a change here has
    // to be repeated there.
    static const std::u16string pattern = uR"re((?i:AM|PM|a\.m\.|p\.m\.))re";
    return pattern;
}

const std::u16string& clockPattern()
{
    // Checks the shape, not the range, of hours and minutes; "9:30" and "9:30 pm" both match.
    static const std::u16string pattern = uR"re(\d{1,2}:\d{2}(?:[ \t]*(?i:AM|PM|a\.m\.|p\.m\.))?)re";
    return pattern;
}

const std::u16string& amountPattern()
{
    // At most one ending is taken: "15%" with no blank before the sign, or "3 pm" and "5 o'clock"
    // with or without one. Both the straight and the curly apostrophe are accepted.
    static const std::u16string pattern =
        uR"re([$€£]?[+-]?\d+(?:,\d{3})*(?:\.\d+)?(?:%|[ \t]*(?i:AM|PM|a\.m\.|p\.m\.)|[ \t]*(?i:o['’]clock))?)re";
    return pattern;
}

} // namespace sayloft::SpokenCorrections
