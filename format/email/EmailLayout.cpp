/*
 * Sets a dictated e-mail out in lines and records its changes in the edits list. layoutEmail puts
 * a subject header aside, lets layoutBody work on the rest and joins the two again. layoutBody
 * passes one string through a fixed sequence of rules, from the greeting down to the final name,
 * each seeing the previous one's result. The greeting is looked up first, because its length and
 * recipient guide the closing rules; without one, the signature rule is the only closing rule that
 * runs.
 */
#include "format/email/EmailLayout.h"

#include "format/email/EmailClosings.h"
#include "format/email/EmailGreetings.h"
#include "format/common/LayoutTokens.h"
#include "format/common/ReplacementLoop.h"
#include "text/DictationTextSafety.h"
#include "text/Text.h"

#include <optional>

namespace sayloft::DeterministicFormat {
namespace {

using std::u16string;
using std::u16string_view;

// The blank line belongs to the header, so the body starts directly with the greeting, where
// patterns anchored with "^" can match.
constexpr u16string_view subjectHeaderPattern = u"^Subject:[^\\n]{1,100}\\n\\n";
// Group 1 must begin with a lower-case letter, so a body that is already capitalised gives no
// match.
constexpr u16string_view bodyStartWordPattern = u"^.+,\\n\\n(\\p{Ll}[\\p{L}\\p{M}]*)";

// "If you can't make it by Friday call me": an opening condition with a time, then an instruction.
constexpr u16string_view introductoryConditionPattern =
    u"(^|\\n\\n|(?<=[.!?])[ \\t]+)((?i:If)[ \\t]+[^.!?\\n]{1,100}\\b(?:by|before|after|until)[ \\t]+(?:(?i:Monday|"
    u"Tuesday|Wednesday|Thursday|Friday|Saturday|Sunday|today|tomorrow|tonight|noon|midnight|end[ \\t]+of[ \\t]+"
    u"(?:the[ \\t]+)?(?:day|week)|\\d{1,2}(?::\\d{2})?(?:[ \\t]*(?:AM|PM))?)))[ \\t]+((?:(?i:please)[ \\t]+)?"
    u"(?:(?i:leave|keep|send|call|email|tell|hold|wait|contact|return|open|close|confirm|let|do|use|stop|start|check|"
    u"notify))\\b)";

using Replacement = std::optional<u16string>;

u16string conditionCommaTemplate(const RegexMatch& match, u16string_view text)
{
    // Group 1, the paragraph break or spaces before the condition, is put back unchanged. "If you
    // can't make it by Friday call me" becomes "If you can't make it by Friday, call me".
    u16string replacement(match.groupText(text, 1));
    replacement += match.groupText(text, 2);
    replacement += u", ";
    replacement += match.groupText(text, 3);
    return replacement;
}

// The first word after the greeting line, capitalised unless it is protected or mixed case.
u16string capitalizeBodyStart(u16string_view body, FormatEdits& edits)
{
    const std::optional<RegexMatch> match = regex::firstMatch(bodyStartWordPattern, body);
    if (!match || !match->group(1))
        return u16string(body);
    const TextRange word = *match->group(1);
    // The protected ranges are computed on this same body, since the greeting rules may have
    // shifted positions.
    if (intersectsSortedSpans(word, DictationTextSafety::protectedRanges(body)))
        return u16string(body);
    const u16string_view before = substring(body, word);
    // A word with a capital further on, such as "iPhone", is left as written.
    if (before != text::lowercased(before))
        return u16string(body);
    const u16string after = text::capitalizedFirstLetter(before);
    // No edit is recorded when capitalising changes nothing.
    if (after == before)
        return u16string(body);
    edits.push_back(FormatEdit{u16string(bodyCapitalizationRule), u16string(before), after});
    return replacingRanges(body, {RangeReplacement{word, after}});
}

u16string layoutBody(u16string_view original, FormatEdits& edits)
{
    u16string body(original);
    // A text that is only a greeting is finished here, as it has no body or closing for the later
    // rules.
    if (const std::optional<RegexMatch> only = regex::firstMatch(emailGreetingOnlyPattern(), body)) {
        const u16string after = greetingLineTemplate(*only, body);
        edits.push_back(FormatEdit{u16string(emailGreetingOnlyRule), body, after});
        return after;
    }

    // Must come before the rules below rewrite the greeting, so that length and recipient describe
    // the text as it came in.
    const std::optional<EmailGreeting> found = emailGreeting(body);
    const auto greetingLine = [](const RegexMatch& match, u16string_view source) -> Replacement {
        return greetingLineTemplate(match, source);
    };
    body = applyReplacementRule(body, emailGreetingWithBodyPattern(), emailGreetingRule, greetingLine, edits);
    body = applyReplacementRule(body, emailGreetingBeforeBodyWordPattern(), emailGreetingRule, greetingLine, edits);
    // Needs the comma and blank line that the greeting rules write: "Hi John, thanks for" is first
    // split after the comma, and only then does "thanks" become "Thanks".
    body = capitalizeBodyStart(body, edits);

    std::optional<GreetingContext> greeting;
    if (found)
        greeting = GreetingContext{found->range.length, found->recipient};

    // The replacements in this block dereference the greeting, so they must stay behind this test.
    if (greeting) {
        body = applyReplacementRule(body, introductoryConditionPattern, emailIntroductoryConditionCommaRule,
            [](const RegexMatch& match, u16string_view source) -> Replacement {
                return conditionCommaTemplate(match, source);
            },
            edits);
        // Each pattern runs on the result of the one before, so the order of the list decides
        // which closing is set first.
        for (const u16string& pattern : boundedClosingPatterns()) {
            body = applyReplacementRule(body, pattern, emailBoundedClosingRule,
                [&](const RegexMatch& match, u16string_view source) -> Replacement {
                    return boundedClosingReplacement(match, source, *greeting);
                },
                edits);
        }
        // A block already set as it would be rebuilt is no change and gets no edit.
        const std::optional<ClosingBlock> block = closingBlock(body, *greeting);
        if (block && substring(body, block->range) != block->block) {
            // The range refers to the body as it is now, so the old words must be copied into the
            // edit before the body is replaced.
            edits.push_back(FormatEdit{u16string(emailClosingBlockRule), u16string(substring(body, block->range)), block->block});
            body = replacingRanges(body, {RangeReplacement{block->range, block->block}});
        }
    }

    // Runs even without a greeting, which is why it receives the optional itself and not its
    // content.
    body = applyReplacementRule(body, signaturePattern(), emailSignatureRule,
        [&](const RegexMatch& match, u16string_view source) -> Replacement {
            return signatureReplacement(match, source, greeting);
        },
        edits);
    if (!greeting)
        return body;

    body = applyReplacementRule(body, courtesySignaturePattern(), emailCourtesySignatureRule,
        [&](const RegexMatch& match, u16string_view source) -> Replacement {
            return courtesySignatureReplacement(match, source, greeting);
        },
        edits);
    // The match covers only white space, so putting a paragraph break in its place loses no words.
    body = applyReplacementRule(body, courtesyParagraphPattern(), emailCourtesyParagraphRule,
        [](const RegexMatch&, u16string_view) -> Replacement { return u16string(u"\n\n"); }, edits);
    // Comes last, so a name introduced by a closing or courtesy phrase is first offered to the
    // rules that know the phrase; this one looks at a bare name at the very end.
    body = applyReplacementRule(body, finalNamePattern(), emailFinalNameSignatureRule,
        [&](const RegexMatch& match, u16string_view source) -> Replacement {
            return finalNameSignatureReplacement(match, source, greeting);
        },
        edits);
    return body;
}

} // namespace

u16string layoutEmail(u16string_view text, FormatEdits& edits)
{
    // Stays empty when no subject line is found, and the whole text is then laid out as the body.
    // Both views point into the caller's text until the result is built.
    u16string_view header;
    u16string_view body = text;
    if (const std::optional<RegexMatch> subject = regex::firstMatch(subjectHeaderPattern, text)) {
        header = substring(text, subject->range());
        body = text.substr(header.size());
    }
    u16string result(header);
    result += layoutBody(body, edits);
    return result;
}

} // namespace sayloft::DeterministicFormat
