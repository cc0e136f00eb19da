// Rules 12 to 14: a corrected number that belongs to a unit word ("three questions, sorry,
// four questions"; "three, sorry, four chairs"; "3 apples, no, 4").
#include "rules/corrections/SpokenCorrections.h"
#include "rules/common/SpokenCorrectionsRegex.h"
#include "rules/corrections/SpokenCorrectionsRules.h"
#include "text/Text.h"

namespace sayloft::SpokenCorrections {

namespace {

const std::u16string countGroup = uR"re(((?i:\d+|one|two|three|four|five|six|seven|eight|nine|ten)))re";
const std::u16string workItemGroup =
    uR"re(((?i:things?|items?|points?|steps?|tasks?|requests?|questions?|changes?|files?|options?|examples?)))re";
const std::u16string wordEnd = uR"re((?![\p{L}\p{N}_]))re";

std::u16string countUnitPattern()
{
    return u"(?<!\\S)" + countGroup + u"[ \\t]+" + workItemGroup + u"(" + firmCuePattern() + u"|" + softCuePattern()
        + u")" + countGroup + u"[ \\t]+" + workItemGroup + wordEnd;
}

std::u16string elidedUnitPattern()
{
    return u"(?<!\\S)(" + numberPattern() + u")" + softCuePattern() + u"(" + numberPattern() + u")[ \\t]+("
        + contentWordPattern() + u")" + wordEnd;
}

std::u16string trailingUnitPattern()
{
    return u"(?<!\\S)(" + numberPattern() + u")[ \\t]+(" + contentWordPattern() + u")" + softCuePattern() + u"("
        + numberPattern() + u")" + wordEnd;
}

// "questions" and "question" agree; only one final "s" is dropped.
std::u16string nounKey(std::u16string_view noun)
{
    std::u16string key = text::lowercased(noun);
    if (!key.empty() && key.back() == u's')
        key.pop_back();
    return key;
}

std::optional<std::u16string> resolveCountUnit(const RuleMatch& match, const PassInputs& inputs)
{
    // Every test is pure: the cheap ones go first, the sentence-wide ones last.
    if (nounKey(match.group(2)) != nounKey(match.group(5)) || !closesPhrase(match.after(), true))
        return std::nullopt;
    const std::u16string_view prefix = match.prefix();
    if (!passesCueTest(match.group(3), prefix, match.after(), inputs))
        return std::nullopt;
    if (isLiteralContext(prefix) || endsInRatioLead(prefix))
        return std::nullopt;
    return joined({match.group(4), u" ", match.group(5)});
}

// Rules 13 and 14 differ only in where the unit word stands.
std::optional<std::u16string> resolveUnitNumber(const RuleMatch& match, int oldGroup, int newGroup,
    std::u16string_view replacementFirst, std::u16string_view replacementSecond)
{
    // Every test is pure: the cheap ones go first, the sentence-wide ones last.
    if (!parseNumber(match.group(oldGroup)) || !parseNumber(match.group(newGroup)))
        return std::nullopt;
    if (!closesPhrase(match.after(), true))
        return std::nullopt;
    const std::u16string_view prefix = match.prefix();
    if (!allowsCorrection(prefix, match.after(), u"or") || isLiteralContext(prefix) || endsInRatioLead(prefix))
        return std::nullopt;
    return joined({replacementFirst, u" ", replacementSecond});
}

std::optional<std::u16string> resolveElidedUnit(const RuleMatch& match, const PassInputs&)
{
    return resolveUnitNumber(match, 1, 2, match.group(2), match.group(3));
}

std::optional<std::u16string> resolveTrailingUnit(const RuleMatch& match, const PassInputs&)
{
    return resolveUnitNumber(match, 1, 3, match.group(3), match.group(2));
}

} // namespace

std::vector<Rule> unitRules()
{
    return {
        Rule{u"explicit-count-unit-correction", {countUnitPattern()}, resolveCountUnit},
        Rule{u"explicit-elided-unit-correction", {elidedUnitPattern()}, resolveElidedUnit},
        Rule{u"explicit-trailing-unit-correction", {trailingUnitPattern()}, resolveTrailingUnit},
    };
}

} // namespace sayloft::SpokenCorrections
