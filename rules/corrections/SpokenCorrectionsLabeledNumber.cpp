// Rule 15, "explicit-labeled-number-correction": a number after a place or document label,
// corrected with or without the label again ("gate 12, sorry, gate 14" -> "gate 14").
#include "rules/corrections/SpokenCorrections.h"
#include "rules/common/SpokenCorrectionsRegex.h"
#include "rules/corrections/SpokenCorrectionsRules.h"
#include "text/Text.h"

namespace sayloft::SpokenCorrections {

namespace {

const std::u16string labelGroup =
    uR"re(((?i:room|suite|gate|unit|locker|lot|bay|section|floor|extension|ext|building|apartment|apt|page|chapter|line|row|seat|table|desk|booth|bin|shelf|slot|lane|platform|dock|pier|terminal|zone|level)))re";

std::u16string labeledNumberPattern()
{
    return u"\\b" + labelGroup + u"[ \\t]+(" + numberPattern() + u")(" + firmCuePattern() + u"|" + softCuePattern()
        + u")(?:" + labelGroup + u"[ \\t]+)?(" + numberPattern() + uR"re()(?![\p{L}\p{N}_]))re";
}

std::optional<std::u16string> resolveLabeledNumber(const RuleMatch& match, const PassInputs& inputs)
{
    // Every test is pure: the cheap ones go first, the sentence-wide ones last.
    if (!parseNumber(match.group(2)) || !parseNumber(match.group(5)))
        return std::nullopt;
    if (match.participated(4) && text::lowercased(match.group(4)) != text::lowercased(match.group(1)))
        return std::nullopt;
    if (!closesPhrase(match.after(), true))
        return std::nullopt;
    const std::u16string_view prefix = match.prefix();
    if (!passesCueTest(match.group(3), prefix, match.after(), inputs))
        return std::nullopt;
    if (isLiteralContext(prefix) || endsInRatioLead(prefix))
        return std::nullopt;
    return joined({match.group(1), u" ", match.group(5)});
}

} // namespace

std::vector<Rule> labeledNumberRules()
{
    return {Rule{u"explicit-labeled-number-correction", {labeledNumberPattern()}, resolveLabeledNumber}};
}

} // namespace sayloft::SpokenCorrections
