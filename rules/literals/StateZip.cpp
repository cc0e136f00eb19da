/*
 * Replaces a US state followed by a ZIP code with two tokens, the two-letter abbreviation and the
 * code. Full names are tried before abbreviations, and both end in the same step, which finds the
 * code and counts the tokens used up. A state without a ZIP code right after it, give or take a
 * comma, yields nothing.
 */
#include "rules/literals/StateZip.h"

#include "text/Text.h"
#include "text/TokenTests.h"

#include <array>

namespace sayloft::DeterministicFormat {

namespace {

// Longest names first, so "west virginia" wins over "virginia".
constexpr std::array<std::size_t, 3> stateNameLengths{3, 2, 1};

// Also true for empty text. A full name may therefore go without a comma, while the abbreviation
// path has to test for empty separately.
bool isOnlyCommas(std::u16string_view text)
{
    for (char16_t c : text)
        if (c != u',')
            return false;
    return true;
}

bool isLoneComma(std::u16string_view token)
{
    return text::trimmedWhitespaceView(token) == u",";
}

// The ZIP code at `index`, stepping over a comma spoken or written apart from the state.
LiteralMatch stateReplacement(const Tokens& tokens, std::size_t at, std::size_t index, std::u16string abbreviation)
{
    // At most one separate comma is stepped over; a second one makes the ZIP test fail.
    if (index < tokens.size() && isLoneComma(tokens[index]))
        ++index;
    if (index >= tokens.size())
        return std::nullopt;
    auto zip = zipCodeToken(tokens[index]);
    if (!zip)
        return std::nullopt;
    // For "new york , 10001" the code is at index 3, so four tokens become "NY" and "10001". The
    // comma after the state is not carried over, but closing marks kept from the ZIP token are.
    return LiteralReplacement{{std::move(abbreviation), *zip + keptClosingMarks(tokens, index)}, index - at + 1};
}

} // namespace

// Each key is the whole name as a list of lower-case words, so a lookup must supply exactly as
// many words as the name has.
const std::map<std::vector<std::u16string>, std::u16string>& usStates()
{
    static const std::map<std::vector<std::u16string>, std::u16string> table{
        {{u"district", u"of", u"columbia"}, u"DC"},
        {{u"new", u"hampshire"}, u"NH"}, {{u"new", u"jersey"}, u"NJ"}, {{u"new", u"mexico"}, u"NM"},
        {{u"new", u"york"}, u"NY"}, {{u"north", u"carolina"}, u"NC"}, {{u"north", u"dakota"}, u"ND"},
        {{u"rhode", u"island"}, u"RI"}, {{u"south", u"carolina"}, u"SC"}, {{u"south", u"dakota"}, u"SD"},
        {{u"west", u"virginia"}, u"WV"},
        {{u"alabama"}, u"AL"}, {{u"alaska"}, u"AK"}, {{u"arizona"}, u"AZ"}, {{u"arkansas"}, u"AR"},
        {{u"california"}, u"CA"}, {{u"colorado"}, u"CO"}, {{u"connecticut"}, u"CT"},
        {{u"delaware"}, u"DE"}, {{u"florida"}, u"FL"}, {{u"georgia"}, u"GA"}, {{u"hawaii"}, u"HI"},
        {{u"idaho"}, u"ID"}, {{u"illinois"}, u"IL"}, {{u"indiana"}, u"IN"}, {{u"iowa"}, u"IA"},
        {{u"kansas"}, u"KS"}, {{u"kentucky"}, u"KY"}, {{u"louisiana"}, u"LA"}, {{u"maine"}, u"ME"},
        {{u"maryland"}, u"MD"}, {{u"massachusetts"}, u"MA"}, {{u"michigan"}, u"MI"},
        {{u"minnesota"}, u"MN"}, {{u"mississippi"}, u"MS"}, {{u"missouri"}, u"MO"},
        {{u"montana"}, u"MT"}, {{u"nebraska"}, u"NE"}, {{u"nevada"}, u"NV"}, {{u"ohio"}, u"OH"},
        {{u"oklahoma"}, u"OK"}, {{u"oregon"}, u"OR"}, {{u"pennsylvania"}, u"PA"},
        {{u"tennessee"}, u"TN"}, {{u"texas"}, u"TX"}, {{u"utah"}, u"UT"}, {{u"vermont"}, u"VT"},
        {{u"virginia"}, u"VA"}, {{u"washington"}, u"WA"}, {{u"wisconsin"}, u"WI"},
        {{u"wyoming"}, u"WY"},
    };
    return table;
}

// Several entries are everyday words, such as "in", "or", "me" and "hi", so a match here is not
// enough by itself to show a state.
const WordSet& usStateAbbreviations()
{
    static const WordSet set{
        u"dc", u"nh", u"nj", u"nm", u"ny", u"nc", u"nd", u"ri", u"sc", u"sd", u"wv", u"al", u"ak",
        u"az", u"ar", u"ca", u"co", u"ct", u"de", u"fl", u"ga", u"hi", u"id", u"il", u"in", u"ia",
        u"ks", u"ky", u"la", u"me", u"md", u"ma", u"mi", u"mn", u"ms", u"mo", u"mt", u"ne", u"nv",
        u"oh", u"ok", u"or", u"pa", u"tn", u"tx", u"ut", u"vt", u"va", u"wa", u"wi", u"wy",
    };
    return set;
}

// Accepts five digits, or five and four joined by one hyphen, and returns them without outer
// punctuation.
std::optional<std::u16string> zipCodeToken(std::u16string_view token)
{
    std::u16string bare = bareForm(token);
    if (text::codePointCount(bare) == 5 && text::isAllNumeric(bare))
        return bare;
    std::size_t hyphen = bare.find(u'-');
    // A second hyphen rules the token out. In "90210-1234" the only one is at 5, leaving parts of
    // five and four digits.
    if (hyphen == std::u16string::npos || bare.find(u'-', hyphen + 1) != std::u16string::npos)
        return std::nullopt;
    std::u16string_view first = std::u16string_view(bare).substr(0, hyphen);
    std::u16string_view second = std::u16string_view(bare).substr(hyphen + 1);
    if (text::codePointCount(first) == 5 && text::isAllNumeric(first) && text::codePointCount(second) == 4 && text::isAllNumeric(second))
        return bare;
    return std::nullopt;
}

LiteralMatch convertStateAndZip(const Tokens& tokens, std::size_t at)
{
    // The ZIP code stands at most four tokens on (three name words and a lone comma); without
    // one nothing below can match, and the bare forms are cheaper than the name lookups.
    bool zipAhead = false;
    for (std::size_t k = at + 1; k < tokens.size() && k <= at + 4 && !zipAhead; ++k)
        zipAhead = zipCodeToken(tokens[k]).has_value();
    if (!zipAhead)
        return std::nullopt;

    for (std::size_t length : stateNameLengths) {
        // Too few tokens remain for this length, but a shorter name may still fit.
        if (at + length > tokens.size())
            continue;
        std::vector<std::u16string> name;
        for (std::size_t k = at; k < at + length; ++k)
            name.push_back(wordForm(tokens[k]));
        auto state = usStates().find(name);
        if (state == usStates().end())
            continue;
        // Any mark other than commas parts the state from the number, so "Texas. 75001" is left
        // alone.
        if (!isOnlyCommas(trailingPunctuation(tokens[at + length - 1])))
            continue;
        // A name with no ZIP code after it does not end the search; shorter names and then the
        // abbreviation are still tried.
        if (auto match = stateReplacement(tokens, at, at + length, state->second))
            return match;
    }

    std::u16string word = wordForm(tokens[at]);
    if (word.size() != 2 || !usStateAbbreviations().contains(word))
        return std::nullopt;
    std::u16string trailing = trailingPunctuation(tokens[at]);
    // The comma must be attached to the abbreviation: "IN, 46204" is converted, while "in 46204"
    // and a comma standing as its own token are not. This keeps everyday words before a number
    // intact.
    if (trailing.empty() || !isOnlyCommas(trailing))
        return std::nullopt;
    // The word was matched in lower case, so it is raised here to agree with the abbreviations
    // from the name table.
    return stateReplacement(tokens, at, at + 1, text::uppercased(word));
}

} // namespace sayloft::DeterministicFormat
