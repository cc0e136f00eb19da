// Rule 1, "explicit-repeated-lead-correction": the speaker repeats the words that led to a time,
// clock time or amount after the cue ("Meet me Monday. No wait, meet me Tuesday.").
#include "rules/corrections/SpokenCorrections.h"
#include "rules/common/SpokenCorrectionsRegex.h"
#include "rules/corrections/SpokenCorrectionsRules.h"
#include "text/Text.h"

namespace sayloft::SpokenCorrections {

namespace {

// Merges two sentences that share their opening words and differ in a time, clock time or amount.
// One pattern is built per kind of value, and the handler uses inputs.run to choose the checks for
// that kind. The result keeps the first sentence's opening and takes the second one's value, with
// a closing mark settled from both.
const std::u16string repeatedLeadIdentifier = u"explicit-repeated-lead-correction";

// Runs in order: time words, clock times, amounts.
enum Run : std::size_t { timeWordRun = 0, clockRun = 1, amountRun = 2 };

std::u16string repeatedLeadPattern(const std::u16string& value)
{
    // In "Meet me Monday. No wait, meet me Tuesday." group 2 is "Meet me ", 3 "Monday", 4 ".", 5
    // "Tuesday" and 6 ".". The backreference \2 ignores case but needs the same blanks. A closing
    // mark counts only before a blank or the end, so the dot in "3.5" cannot serve as one.
    return uR"re((^|(?<=[.!?,])[ \t]+)([\p{L}][\p{L}'’]*(?:[ \t]+[\p{L}][\p{L}'’]*){0,7}[ \t]+)()re" + value
        + uR"re()([.!?]))re"
        + uR"re([ \t]*(?i:no[ ,]+wait|wait[ ,]+no|sorry|wait[ ,]+make (?:it|that))[ ,]+)re"
        + uR"re((?i:\2)()re" + value + uR"re()([.!?](?=[ \t]|$)|$))re";
}

const std::u16string& greetingPattern()
{
    // Anchored at both ends, so the greeting must be everything before the match, as in "Hi
    // Anna,".
    static const std::u16string pattern =
        uR"re(^(?i:hi|hello|hey|dear|good morning|good afternoon|good evening|morning)(?:[ \t]+(?:\p{Lu}[\p{L}\p{M}'’\-]*\.?|(?i:team|all|everyone|everybody|folks|guys|there|mum|mom|dad))){0,3},$)re";
    return pattern;
}

std::optional<std::u16string> resolveRepeatedLead(const RuleMatch& match, const PassInputs& inputs)
{
    static const std::u16string unitOrTimeMark =
        uR"re([$€£%]|(?i:o['’]clock)|)re" + dayPartMarkPattern();
    static const std::u16string dayPartAtEnd = uR"re((?i)\b(?:morning|afternoon|evening|night)$)re";

    if (inputs.wholeTextIsLiteral)
        return std::nullopt;
    const std::u16string_view before = match.before();
    // The pattern may start after a comma, but only a greeting's comma is accepted; after "Before
    // lunch," the text is left alone.
    if (!before.empty() && before.back() == u',' && !contains(greetingPattern(), before))
        return std::nullopt;

    // The repeated words lie inside the match, so prefix() lacks them and the guards need them
    // added.
    const std::u16string context = joined({match.prefix(), match.group(2)});
    if (isLiteralContext(context) || endsInRatioLead(context))
        return std::nullopt;
    const std::u16string closing = joined({match.group(6), match.after()});
    // The closing mark was consumed by the match, so what follows is tested both with and without
    // it.
    if (!allowsCorrection(context, closing, u"sorry") || !allowsCorrection(context, match.after(), u"sorry"))
        return std::nullopt;
    if (!closesPhrase(closing, true))
        return std::nullopt;

    const std::u16string_view oldValue = match.group(3);
    const std::u16string_view newValue = match.group(5);
    if (inputs.run == timeWordRun) {
        if (isAdverbialNow(oldValue, context) || isTimeRefinement(oldValue, newValue, context))
            return std::nullopt;
        // Going from "this morning" to "Tuesday" would lose the day part.
        if (contains(dayPartAtEnd, oldValue) && !contains(dayPartAtEnd, newValue))
            return std::nullopt;
    } else if (contains(unitOrTimeMark, oldValue) && !contains(unitOrTimeMark, newValue)) {
        // Likewise "$50" to "60" would lose the currency, while "$50" to "$60" passes.
        return std::nullopt;
    }

    std::u16string_view finalMark = match.group(6);
    // Two question marks mean two questions, which stay. If only the first sentence asks, its "?"
    // replaces the second one's mark, even an empty one.
    if (match.group(4) == u"?") {
        if (match.group(6) == u"?")
            return std::nullopt;
        finalMark = u"?";
    }
    return joined({match.group(1), match.group(2), newValue, finalMark});
}

} // namespace

std::vector<Rule> repeatedLeadRules()
{
    // Pattern positions must follow the Run enum, since the handler compares inputs.run with it.
    return {Rule{repeatedLeadIdentifier,
        {repeatedLeadPattern(timeWordPattern()), repeatedLeadPattern(clockPattern()),
            repeatedLeadPattern(amountPattern())},
        resolveRepeatedLead}};
}

} // namespace sayloft::SpokenCorrections
