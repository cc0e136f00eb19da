// Rules 3 to 6: a corrected amount of money or quantity of something, replaced by the new
// number and unit exactly as spoken ("20 dollars, sorry, 30 dollars" -> "30 dollars").
#include "rules/corrections/SpokenCorrections.h"
#include "rules/common/SpokenCorrectionsRegex.h"
#include "rules/corrections/SpokenCorrectionsRules.h"
#include "text/Text.h"

namespace sayloft::SpokenCorrections {

namespace {

// The parentheses capture, here and in digitAmount, so every use of either constant takes a group
// number. The handlers read groups by number, which means a capturing group added to a pattern
// shifts the numbers after it.
const std::u16string currencyWords = uR"re(((?i:dollars?|pounds?|euros?|yen)))re";
// Takes "1,250.50" as one amount: a comma counts only before exactly three digits, and a decimal
// part needs a digit after the point.
const std::u16string digitAmount = uR"re((\d+(?:,\d{3})*(?:\.\d+)?))re";
// Stops a unit from matching the front of a longer word, so "30 pounders" is not read as "30
// pound".
const std::u16string wordEnd = uR"re((?![\p{L}\p{N}_]))re";

std::u16string moneyUnitPattern()
{
    // The number must open the text or follow white space, so "$20 dollars" does not match from
    // its "20". The middle alternative exists because the soft cue accepts only a leading comma:
    // with it, "20 dollars. Make that 30 dollars" matches too.
    return u"(?<!\\S)" + digitAmount + u"[ \\t]+" + currencyWords + u"(?:" + firmCuePattern()
        + uR"re(|[,.][ \t]*(?i:sorry|(?:wait[ ,]+)?make that)[ ,]+|)re" + softCuePattern() + u")" + digitAmount
        + u"[ \\t]+" + currencyWords + wordEnd;
}

std::u16string spokenMoneyPattern()
{
    // Keeps the group order of moneyUnitPattern (old number, old currency, new number, new
    // currency), which lets resolveSpokenMoney hand its match on to resolveMoneyUnit.
    return u"(?<!\\S)(" + spokenNumberPattern() + u")[ \\t]+" + currencyWords + u"(?:" + pauseCuePattern() + u"|"
        + bareNoCuePattern() + u"|" + softCuePattern() + u")(" + spokenNumberPattern() + u")[ \\t]+"
        + currencyWords + wordEnd;
}

// The cues of rules 5 and 6: pause, bare "no", soft, or a comma-led firm cue.
std::u16string quantityCues()
{
    return u"(?:(?:" + pauseCuePattern() + u"|" + bareNoCuePattern() + u"|" + softCuePattern() + u")|"
        + orFirmCuePattern() + u")";
}

std::u16string unitPhrase()
{
    // Captures one to three words as a single group, so the unit stays one group however many
    // words it has.
    return u"((?:" + contentWordPattern() + u")(?:[ \\t]+(?:" + contentWordPattern() + u")){0,2})";
}

std::u16string spokenQuantityPattern()
{
    return u"(?<!\\S)(" + numberPattern() + u")[ \\t]+" + unitPhrase() + quantityCues() + u"(" + numberPattern()
        + u")[ \\t]+" + unitPhrase() + wordEnd;
}

std::u16string unitSwapPattern()
{
    // The old unit may be "cups of flour", but the new one is a single word, as in "5 cups of
    // flour, sorry, 5 spoons".
    return u"(?<!\\S)(" + numberPattern() + u")[ \\t]+(" + contentWordPattern() + u"(?:[ \\t]+of[ \\t]+"
        + contentWordPattern() + u")?)" + quantityCues() + u"(" + numberPattern() + u")[ \\t]+("
        + contentWordPattern() + u")" + wordEnd;
}

// "Dollars" and "dollar" give "dollar"; "yen" stays.
std::u16string currencyKey(std::u16string_view word)
{
    std::u16string key = text::lowercased(word);
    if (!key.empty() && key.back() == u's')
        key.pop_back();
    return key;
}

// The sentence before the match neither quotes words nor ends in a ratio lead. Every test of a
// handler is pure, so the handlers run these two, the costliest on a long sentence, last.
bool hasPlainContext(const RuleMatch& match)
{
    const std::u16string_view prefix = match.prefix();
    return !isLiteralContext(prefix) && !endsInRatioLead(prefix);
}

std::optional<std::u16string> newValue(const RuleMatch& match)
{
    // Joins with one space whatever spacing was spoken. The old amount and the cue are dropped
    // because they are not among the pieces.
    return joined({match.group(3), u" ", match.group(4)});
}

std::optional<std::u16string> resolveMoneyUnit(const RuleMatch& match, const PassInputs&)
{
    // Both amounts must share a currency: "20 dollars, sorry, 30 euros" gives the keys "dollar"
    // and "euro" and is declined.
    if (!closesPhrase(match.after(), true) || currencyKey(match.group(2)) != currencyKey(match.group(4)))
        return std::nullopt;
    // Passing "or" whatever cue was spoken selects the strict form of allowsCorrection: a lead
    // such as "between" or "either", or a question mark right after the new amount, then declines
    // the match.
    if (!allowsCorrection(match.prefix(), match.after(), u"or") || !hasPlainContext(match))
        return std::nullopt;
    return newValue(match);
}

std::optional<std::u16string> resolveSpokenMoney(const RuleMatch& match, const PassInputs& inputs)
{
    if (!parseNumber(match.group(1)) || !parseNumber(match.group(3)))
        return std::nullopt;
    return resolveMoneyUnit(match, inputs);
}

std::optional<std::u16string> resolveSpokenQuantity(const RuleMatch& match, const PassInputs&)
{
    const auto oldNumber = parseNumber(match.group(1));
    const auto newNumber = parseNumber(match.group(3));
    if (!oldNumber || !newNumber || !closesPhrase(match.after(), true))
        return std::nullopt;
    const std::u16string oldKey = unitKey(match.group(2));
    // An empty key cannot prove that the units agree, so it declines even when both are empty.
    if (oldKey.empty() || oldKey != unitKey(match.group(4)))
        return std::nullopt;
    // Units that agree by key may still be worded differently, so an equal number is declined only
    // if the wording is the same as well.
    if (*oldNumber == *newNumber && text::lowercased(match.group(2)) == text::lowercased(match.group(4)))
        return std::nullopt;
    if (!allowsCorrection(match.prefix(), match.after(), u"or") || !hasPlainContext(match))
        return std::nullopt;
    return newValue(match);
}

std::optional<std::u16string> resolveUnitSwap(const RuleMatch& match, const PassInputs&)
{
    const auto oldNumber = parseNumber(match.group(1));
    const auto newNumber = parseNumber(match.group(3));
    // The equal number is what shows that the unit was corrected: "5 cups, sorry, 5 spoons"
    // passes, "5 cups, sorry, 6 spoons" does not. The units themselves are not compared.
    if (!oldNumber || !newNumber || *oldNumber != *newNumber || !closesPhrase(match.after(), true))
        return std::nullopt;
    if (!allowsCorrection(match.prefix(), match.after(), u"or") || !hasPlainContext(match))
        return std::nullopt;
    return newValue(match);
}

} // namespace

std::vector<Rule> amountRules()
{
    return {
        Rule{u"explicit-money-unit-correction", {moneyUnitPattern()}, resolveMoneyUnit},
        Rule{u"explicit-spoken-money-correction", {spokenMoneyPattern()}, resolveSpokenMoney},
        Rule{u"explicit-spoken-quantity-correction", {spokenQuantityPattern()}, resolveSpokenQuantity},
        Rule{u"explicit-unit-swap-correction", {unitSwapPattern()}, resolveUnitSwap},
    };
}

} // namespace sayloft::SpokenCorrections
