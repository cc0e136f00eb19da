/*
 * Turns round numbers written in digits back into words when the neighbouring words show a vague
 * quantity. There are two routes: a plural number before "of", found by looking ahead in the input
 * tokens, and a plain number after a quantifier, found by looking back in the output already
 * produced. Both take their words from one table, and any doubt returns no match, so the caller's
 * token is not replaced.
 */
#include "rules/literals/ScaleWords.h"

#include "text/Text.h"
#include "text/TokenTests.h"

namespace sayloft::DeterministicFormat {

namespace {

bool hasExcludedTrailingCharacter(std::u16string_view trailing)
{
    for (char16_t c : trailing)
        if (c == u'%' || c == u'$' || c == u'\u20AC' || c == u'\u00A3' || c == u'\'' || c == u'\u2019' || c == u'-')
            return true;
    return false;
}

// Used on the words before the number: punctuation attached to a quantifier, as in "few, 100",
// breaks its link with the number.
bool carriesNoPunctuation(const std::u16string& token)
{
    return bareForm(token) == token;
}

} // namespace

const std::unordered_map<std::u16string, std::vector<std::u16string>>& scaleWords()
{
    // Keys are listed with and without grouping commas because lookup is by exact text. Values are
    // lists because 100000 needs two words.
    static const std::unordered_map<std::u16string, std::vector<std::u16string>> table{
        {u"100", {u"hundred"}},
        {u"1000", {u"thousand"}},
        {u"1,000", {u"thousand"}},
        {u"100000", {u"hundred", u"thousand"}},
        {u"100,000", {u"hundred", u"thousand"}},
        {u"1000000", {u"million"}},
        {u"1,000,000", {u"million"}},
        {u"100000000", {u"hundred", u"million"}},
        {u"100,000,000", {u"hundred", u"million"}},
        {u"1000000000", {u"billion"}},
        {u"1,000,000,000", {u"billion"}},
    };
    return table;
}

const WordSet& vagueQuantifiers()
{
    static const WordSet set{u"couple", u"few", u"several"};
    return set;
}

const WordSet& countUnits()
{
    static const WordSet set{
        u"dollar", u"euro", u"pound", u"yen", u"buck", u"cent", u"percent", u"point", u"page", u"word",
        u"piece", u"pack", u"meter", u"metre", u"mile", u"yard", u"foot", u"inch", u"gram", u"kilo",
        u"liter", u"litre", u"gallon", u"byte", u"megabyte", u"gigabyte", u"millisecond", u"second",
        u"minute", u"hour", u"day", u"week", u"month", u"year", u"person", u"player", u"seat", u"room",
        u"unit", u"count",
    };
    return set;
}

LiteralMatch convertVagueScale(const Tokens& tokens, std::size_t at, const Tokens& output)
{
    const std::u16string& token = tokens[at];
    if (token.empty() || !text::isNumber(text::codePointAt(token, 0)))
        return std::nullopt;
    std::u16string bare = bareForm(token);
    std::u16string trailing = trailingPunctuation(token);
    // A mismatch means the token has something in front of the number, which the replacement would
    // lose.
    if (bare + trailing != token)
        return std::nullopt;
    if (hasExcludedTrailingCharacter(trailing))
        return std::nullopt;

    bool hasNext = at + 1 < tokens.size();
    // "1000s of" needs no quantifier: the "s" is cut, "1000" is looked up, and the last word takes
    // the "s" back, giving "thousands".
    if (bare.ends_with(u's') && trailing.empty() && hasNext && text::lowercased(tokens[at + 1]) == u"of") {
        auto scale = scaleWords().find(bare.substr(0, bare.size() - 1));
        if (scale != scaleWords().end()) {
            Tokens words = scale->second;
            words.back() += u's';
            return LiteralReplacement{std::move(words), 1};
        }
    }

    auto scale = scaleWords().find(bare);
    if (scale == scaleWords().end())
        return std::nullopt;
    if (output.empty() || !carriesNoPunctuation(output.back()))
        return std::nullopt;
    const std::u16string* quantifier = &output.back();
    // Steps back over "of" so that "a couple of 100" finds "couple". If the word before carries
    // punctuation, "of" itself remains the candidate and fails the quantifier test.
    if (text::lowercased(*quantifier) == u"of" && output.size() >= 2) {
        const std::u16string& before = output[output.size() - 2];
        if (carriesNoPunctuation(before))
            quantifier = &before;
    }
    std::u16string word = text::lowercased(*quantifier);
    if (!vagueQuantifiers().contains(word))
        return std::nullopt;
    // Only "couple" may be joined by "of"; "few of 100" keeps its digits.
    if (quantifier != &output.back() && word != u"couple")
        return std::nullopt;
    // A unit right after the number makes it an exact amount. Punctuation after the number
    // separates the two, so the test is skipped then.
    if (trailing.empty() && hasNext && countUnits().contains(wordForm(tokens[at + 1])))
        return std::nullopt;

    // Works on a copy, since the table is shared by all calls. "100," after "few" becomes
    // "hundred,".
    Tokens words = scale->second;
    words.back() += trailing;
    return LiteralReplacement{std::move(words), 1};
}

} // namespace sayloft::DeterministicFormat
