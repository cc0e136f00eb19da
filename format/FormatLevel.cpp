/*
 * Runs one transcript through cleanup, rewriting and layout, and hands back either the finished
 * text or a fallback with its reason. format normalises and tidies the raw text, then passes both
 * texts to formatTidied, which checks one against the other. There each rule takes the current
 * text and returns the next, so the order of the calls shapes the result. The raw text's protected
 * literals are read once and compared again after the rewriting. A failed literal check returns
 * the raw text, while a failed layout invariant only goes back to the snapshot taken before
 * layout.
 */
#include "format/FormatLevel.h"

#include "format/lists/AnnouncedLists.h"
#include "format/breaks/BreakPlanners.h"
#include "format/breaks/BreakRenderer.h"
#include "format/DestinationContrastComma.h"
#include "format/email/EmailCommands.h"
#include "format/email/EmailLayout.h"
#include "format/FillerRestartRules.h"
#include "format/LayoutInvariants.h"
#include "format/lists/LayoutLists.h"
#include "format/lists/SpokenNumberList.h"
#include "format/lists/SpokenSemicolonList.h"
#include "format/tidy/TidyLevel.h"
#include "format/tidy/TidyPass.h"
#include "format/breaks/TopicShiftPlanner.h"
#include "rules/corrections/SpokenCorrections.h"
#include "rules/fillers/SpokenFillers.h"
#include "text/DictationTextSafety.h"
#include "text/RegexCache.h"
#include "text/RegexMatch.h"
#include "text/Text.h"

#include <vector>

namespace sayloft::DeterministicFormat {
namespace {

// No edits by default, because a return to the raw text undoes them all; only the return to the
// snapshot passes its own.
Result fallBack(std::u16string_view text, std::u16string_view reason, FormatEdits edits = {})
{
    return Result{std::u16string(text), std::move(edits), std::u16string(reason)};
}

// The protected literals of the raw transcript are no longer all there, exactly and in order.
bool changedProtectedLiterals(const std::vector<std::u16string>& rawLiterals, std::u16string_view text)
{
    // A raw text without literals passes whatever the rules produced; otherwise a lost, altered,
    // added or reordered literal counts as a change.
    return !rawLiterals.empty() && rawLiterals != DictationTextSafety::protectedSubstrings(text);
}

} // namespace

bool hasBlankLine(std::u16string_view text)
{
    const icu::RegexPattern* pattern = regex(blankLinePattern);
    // A pattern that does not compile counts as no blank line.
    if (pattern == nullptr)
        return false;
    const TextRanges spans = DictationTextSafety::protectedRanges(text);
    for (const RegexMatch& match : regex::allMatches(pattern, text)) {
        if (!intersectsAny(match.range(), spans))
            return true;
    }
    return false;
}

Result format(std::u16string_view rawText, bool capitalizeFirst, bool atLineStart)
{
    // Literals are later compared unit by unit, so both sides must start from one normal form: an
    // accented letter written as one code point or as two would otherwise differ. formatTidied
    // does not normalise again.
    const std::u16string raw = text::nfc(rawText);
    std::u16string t = tidy(raw, capitalizeFirst, atLineStart, true);
    FormatEdits ruleEdits; // the filler and correction edits are not part of the result
    t = SpokenFillers::remove(t, capitalizeFirst, ruleEdits);
    t = SpokenCorrections::apply(t, capitalizeFirst, ruleEdits);
    if (dropsAddedPeriodOfUnfinishedEnding(raw, t))
        t.pop_back();
    t = DictationTextSafety::safeFormattedText(t, raw);
    return formatTidied(t, raw, capitalizeFirst && atLineStart);
}

const LayoutSteps& standardLayoutSteps()
{
    static const LayoutSteps steps{
        [](std::u16string_view text, FormatEdits& edits) { return layoutEmail(text, edits); },
        [](std::u16string_view text, bool blankLine) {
            std::optional<BreakPlan> plan = planBreaks(text, blankLine);
            // Tests whether there is a plan, not whether it holds breaks: an empty plan from
            // planBreaks still keeps the topic planner out.
            return plan ? std::move(*plan) : planTopicBreaks(text, blankLine);
        },
    };
    return steps;
}

Result formatTidied(std::u16string_view tidied, std::u16string_view raw, bool layout)
{
    return formatTidied(tidied, raw, layout, standardLayoutSteps());
}

Result formatTidied(std::u16string_view tidied, std::u16string_view raw, bool layout, const LayoutSteps& steps)
{
    std::u16string t(tidied);
    // Taken before any rule below rewrites the text; list layout and break planning both get this
    // same answer.
    const bool blank = hasBlankLine(t);
    const std::vector<std::u16string> rawLiterals = DictationTextSafety::protectedSubstrings(raw);
    if (changedProtectedLiterals(rawLiterals, t))
        return fallBack(raw, FallbackReason::tidyChangedProtectedLiteral);
    // Decided on the raw transcript alone, whether or not the tidy pass changed anything.
    if (DictationTextSafety::hasUnprotectedConditionalSplit(raw))
        return fallBack(raw, FallbackReason::ambiguousTidyConditionalJoin);
    if (DictationTextSafety::dropsQuestionMark(t, raw))
        return fallBack(raw, FallbackReason::tidyDroppedQuestionMark);

    FormatEdits edits;
    // Repeated for a tidied text handed in with the period the tidy pass added still on it.
    if (dropsAddedPeriodOfUnfinishedEnding(raw, t)) {
        // This edit holds the whole text before and after, not just the removed period.
        std::u16string before = t;
        t.pop_back();
        edits.push_back(FormatEdit{std::u16string(restoreUnfinishedEndingRule), std::move(before), t});
    }
    t = applyRepeatedOpenPhrase(t, edits);
    // Must come before the parenthetical rule: that one takes out only the filler and its commas,
    // which could turn "the, you know, the report" into "the the report".
    t = applyFillerRestart(t, edits);
    t = applyParentheticalFiller(t, edits);

    if (!layout) {
        if (changedProtectedLiterals(rawLiterals, t))
            return fallBack(raw, FallbackReason::partialProtectedLiteralInvariant);
        return Result{std::move(t), std::move(edits), std::nullopt};
    }

    t = applyEmailCommands(t, edits);
    t = applySpokenSemicolonList(t, edits);
    t = applySpokenNumberList(t, edits);
    t = applyAnnouncedLists(t, edits);
    t = applyDestinationContrastComma(t, edits);
    // The spoken commands and list rules above may change words, so the layout invariant is
    // measured from here and not from the tidied text. The edits are copied too, so that a return
    // to this text lists just the changes it contains.
    const std::u16string snapshotText = t;
    const FormatEdits snapshotEdits = edits;
    t = steps.layoutEmail(t, edits);
    t = layoutLists(t, blank, edits);
    const BreakPlan plan = steps.planBreaks(t, blank);
    // A plan that does not fit leaves the text as it was, with the renderer's reason.
    RenderedBreaks rendered = renderBreaks(plan.paragraphBreaks, plan.lineBreaks, t);

    if (changedProtectedLiterals(rawLiterals, rendered.text))
        return fallBack(raw, FallbackReason::finalProtectedLiteralInvariant);
    // Reached only with the literals intact. A lost word, for example, gives
    // "layout-changed-word-sequence".
    if (const std::optional<std::u16string> failure = layoutInvariantFailure(snapshotText, rendered.text))
        return fallBack(snapshotText, std::u16string(FallbackReason::layoutPrefix) + *failure, snapshotEdits);
    // A plan the renderer refused still returns the rewritten text and its edits, with the reason
    // set beside them.
    return Result{std::move(rendered.text), std::move(edits), std::move(rendered.failureReason)};
}

} // namespace sayloft::DeterministicFormat
