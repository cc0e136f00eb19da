// Rule 16, "explicit-typed-correction": the general value correction. Ten runs, one per kind of
// value; a correction is accepted only when the old and the new value are of the run's kind.
#include <array>

#include "rules/corrections/SpokenCorrections.h"
#include "rules/common/SpokenCorrectionsRegex.h"
#include "rules/corrections/SpokenCorrectionsRules.h"
#include "text/RegexMatch.h"
#include "text/Text.h"

namespace sayloft::SpokenCorrections {

namespace {

// The values double as indexes: typedValuePatterns lists its patterns in this order and
// resolveTyped compares inputs.run with these names. A new run needs its enumerator before
// runCount and its pattern at the same place in the list. If the list is shorter than runCount,
// the remaining array elements are empty strings, with no compile error.
enum Run : std::size_t {
    versionRun,
    timeWordRun,
    clockRun,
    ordinalWithWordRun,
    houseNumberRun,
    ordinalRun,
    codeRun,
    hourRun,
    amountRun,
    spokenNumberRun,
    runCount,
};

// typedPattern puts each value pattern in twice, for the old and the new value, so a value may use
// only "(?:...)" groups. A capturing group here would shift the numbers in Group.
std::array<std::u16string, runCount> typedValuePatterns()
{
    // Case is ignored only inside "(?i:...)", so the capitals outside it count: "3rd March" fits
    // the ordinal with a word and "3rd march" does not; "12B" fits the code run and "12b" does
    // not.
    return {
        uR"re((?i:(?:version|revision)[ \t]+\d+(?:\.\d+)*|draft-v\d+(?:\.\d+)*))re",
        timeWordPattern(),
        clockPattern(),
        uR"re(\d{1,2}(?i:st|nd|rd|th)[ \t]+\p{Lu}[\p{L}]+)re",
        uR"re(\d{1,5}[ \t]+\p{Lu}[\p{L}]+)re",
        uR"re((?:(?i:the)[ \t]+)?\d{1,2}(?i:st|nd|rd|th))re",
        uR"re(\d{1,4}[A-Z])re",
        uR"re(\d{1,2}(?::\d{2})?(?:[ \t]*(?i:AM|PM|a\.m\.|p\.m\.))?)re",
        amountPattern(),
        spokenNumberPattern(),
    };
}

// Yields one capturing group whose last character is its closing parenthesis; typedPattern relies
// on that to add an alternative. The "actually" after a full stop counts only when a proposal such
// as "let's" follows. That is a lookahead, so the proposal's text stays unconsumed for
// proposalLeadPattern.
const std::u16string& typedCuePattern()
{
    static const std::u16string pattern = u"(" + firmCuePattern() + u"|" + softCuePattern()
        + uR"re(|,[ \t]*(?i:or)[ ,]+(?i:I mean)[ ,]+|[,.][ \t]*(?i:(?:oh[ ,]+)?wait[ ,]+I mean)[ ,]+|[.][ \t]*(?i:actually)(?:[ ,]+(?i:no))?[ ,]+(?=(?i:how about|what about|let['’]s|let us|we['’]ll|go with|make (?:it|that))\b)))re";
    return pattern;
}

// The optional part sits inside the capturing group, so the group takes part in each match and is
// empty when no proposal was said. resolveTyped tests for that emptiness.
const std::u16string proposalLeadPattern =
    uR"re(((?:(?i:actually)[ ,]+)?(?:(?i:how about|what about|let['’]s (?:do|say|go with|go|make it)|let us (?:do|say|go with|make it)|we['’]ll (?:do|go with)|go with|make (?:it|that))[ \t]+)?))re";
// Takes part in each match too, even when empty, so its end can be compared with the start of the
// new value.
const std::u16string prepositionGroup = uR"re(((?:(?i:at|on|to|for|by|in)[ \t]+)?))re";
// Opens with the parenthesis that closes the new value's group in typedPattern. The lookahead
// after it keeps a value from ending inside a longer word or number, such as at the 4 of "45".
// "instead" is matched outside the groups and so drops out of the replacement.
const std::u16string insteadTailPattern = uR"re()(?![\p{L}\p{N}_])(?:[ \t]+(?i:instead)(?![\p{L}\p{N}_]))?)re";
// The leading blank is captured with the words, so the tail can be joined straight onto the new
// value.
const std::u16string dayTailPattern =
    uR"re(((?:[ \t]+(?i:today|tomorrow|tonight|this (?:morning|afternoon|evening|week)|next week))?))re";
// Here the group itself is optional, unlike the day tail's, so participated(betterTail) tells
// whether the words were said.
const std::u16string betterTailPattern =
    uR"re(((?:[ \t]+(?i:is|would be|will be|works|would work|will work)|['’](?i:s))[ \t]+(?i:better|best))?)re";

// A bare "no" or "no wait" between two clock hours, said without a pause: "at 3 no 4". Only the
// hour run takes it, and only after a time preposition (its handler's test).
const std::u16string bareHourCuePattern = uR"re([ \t]+(?i:no(?:[ \t]+wait)?)[ \t]+)re";

// Builds the whole pattern of one run, with capturing groups in the order of Group. For "3 no 4"
// in the hour run, the old value is "3", the cue is " no " and the new value is "4".
std::u16string typedPattern(const std::u16string& value, bool timeWords, bool bareCue)
{
    // A copy, because the insertion below must not change the static string that all runs share.
    std::u16string cue = typedCuePattern();
    // Inserting before the last character puts the alternative inside the cue group, so no group
    // number changes.
    if (bareCue)
        cue.insert(cue.size() - 1, u"|" + bareHourCuePattern);
    return u"(?<!\\S)(" + value + u")" + cue + proposalLeadPattern + prepositionGroup
        + (timeWords ? uR"re((?:(?i:the)[ \t]+)?)re" : u"") + u"(" + value + insteadTailPattern + dayTailPattern
        + betterTailPattern + u"(\\?)?";
}

// Groups of the run pattern.
enum Group { oldValue = 1, cue, proposal, preposition, newValue, dayTail, betterTail, question };

// The preposition as a literal inside a pattern.
std::u16string escapedLiteral(std::u16string_view text)
{
    std::u16string escaped;
    // Letters and digits must stay bare, since a backslash would give some of them a meaning, as
    // in "\b". Other ASCII characters are escaped, so "a.m" becomes "a\.m"; the rest are copied as
    // they are.
    for (char16_t c : text) {
        if ((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9'))
            escaped.push_back(c);
        else if (c < 0x80) {
            escaped.push_back(u'\\');
            escaped.push_back(c);
        } else {
            escaped.push_back(c);
        }
    }
    return escaped;
}

// Returns the text for a correction, or nullopt at the first test that refuses it.
std::optional<std::u16string> resolveTyped(const RuleMatch& match, const PassInputs& inputs)
{
    static const std::u16string shortNegation =
        uR"re((?i)\b(?:not|never|no|cannot|can['’]t|won['’]t|don['’]t|doesn['’]t|didn['’]t|isn['’]t|aren['’]t|couldn['’]t)\b)re";
    static const std::u16string plan =
        uR"re((?i)\b(?:let['’]s|let us|(?:I|we|you)(?:['’]ll|[ \t]+(?:will|can|could|should|shall)))[ \t])re";
    // A full stop counts only before a blank or the end, so the ".5" of a decimal does not end a
    // sentence.
    static const std::u16string sentenceEndAfter = uR"re(^(?:[.!](?:[ \t\n]|$)|[ \t]*$))re";
    // Accepts an opening such as "Hi Sam, let's " or "So we can ", but not one after a hedge such
    // as "apparently,". The end of its match marks where the verb phrase starts.
    static const std::u16string proposalClause =
        uR"re((?i)^(?:(?:hi|hey|hello|dear)[ \t]+[\p{L}'’\-]+[ \t]*,[ \t]*|(?!(?:apparently|reportedly|allegedly|supposedly|evidently|seemingly|purportedly|ostensibly|rumou?redly)\b)[\p{L}'’\-]+[ \t]*,[ \t]*)?(?:(?:so|then|and)[ \t]+)?(?:let['’]s|let us|(?:I|we)(?:['’]ll|[ \t]+(?:will|can|could|should|shall)))[ \t]+(?!(?:be|have|need|work|only|not|never)\b))re";
    static const std::u16string clauseJoiner =
        uR"re((?i),|&|\b(?:and|plus|both|also|instead|rather|from|than|except|versus|vs|who|whom|whose|which|that|when|whenever|where|while|once|until|till|since|because|if|unless|after|before|as)\b)re";
    // Allows a listed verb and at most two more words, or nothing at all: "meet at" fits, "meet
    // Sam tomorrow at" does not.
    static const std::u16string shortVerbPhrase =
        uR"re(^[ \t]*(?:(?i:meet|do|go|come|call|ring|book|schedule|plan|leave(?![ \t]+(?:out|behind)\b)|arrive|start|begin|finish|pay|order|bring|send|take|try|fly|drive|ship|deliver|visit|pick|set|make|aim|say|use|buy|charge|offer|see|head|launch|open|stay|land|eat|hold|run|play|ask|tell|text|email|join|host)(?:[ \t]+[\p{L}'’]+){0,2})?[ \t]*$)re";
    static const std::u16string negationOrLimit =
        uR"re((?i)\b(?:not|never|no|cannot|can['’]t|won['’]t|don['’]t|doesn['’]t|didn['’]t|isn['’]t|aren['’]t|wasn['’]t|weren['’]t|couldn['’]t|wouldn['’]t|shouldn['’]t|only|or|either|between|busy|away|off|closed|unavailable|booked|full)\b)re";
    static const std::u16string rangeEnd = uR"re((?i)\b(?:to|through|thru)[ \t]+$)re";
    static const std::u16string timePreposition = uR"re((?i)\b(?:at|to|until|till|from|by|around|after|before)[ \t]+$)re";
    static const std::u16string unitMark = uR"re([$€£%]|(?i:o['’]clock)|)re" + dayPartMarkPattern();

    const std::u16string_view prefix = match.prefix();
    const std::u16string_view after = match.after();
    const std::u16string_view oldText = match.group(oldValue);
    const std::u16string_view newText = match.group(newValue);
    // Without a strongCueRegex no cue is firm, so the stricter tests below apply to all of them.
    const bool firmCue = inputs.strongCueRegex && finds(inputs.strongCueRegex, match.group(cue));
    const bool hasQuestion = match.participated(question);

    // Every test is pure, so the sentence-wide literal and ratio tests run last.
    if (inputs.run == timeWordRun) {
        if (isAdverbialNow(oldText, prefix))
            return std::nullopt;
        // "now" is a correction only in a plan ("Let's leave now, sorry, tomorrow"), or with a firm cue.
        if (text::lowercased(oldText) == u"now") {
            // A negation before "now" refuses the correction even when the cue is firm.
            if (contains(shortNegation, prefix))
                return std::nullopt;
            if (!firmCue && !contains(plan, prefix))
                return std::nullopt;
        }
        if (isTimeRefinement(oldText, newText, prefix))
            return std::nullopt;
    }

    // The pattern has already consumed the question mark, so it is put back in front of the
    // following text for the tests that look at how the phrase closes.
    const std::u16string closing = joined({hasQuestion ? u"?" : u"", after});
    if (!closesPhrase(closing, true))
        return std::nullopt;

    // Only a skipped "the" in the time word run can leave a gap between these two groups. Such a
    // correction must end its sentence.
    if (!hasQuestion && match.groupEnd(preposition) < match.groupStart(newValue)
        && !contains(sentenceEndAfter, after))
        return std::nullopt;

    // "4 is better" may be an ordinary remark, so this tail needs a firm cue, one short proposal
    // clause before it and a sentence end after it.
    if (match.participated(betterTail)) {
        if (!firmCue)
            return std::nullopt;
        const std::u16string_view trimmed = text::trimmedSpacesAndTabsView(prefix);
        const std::optional<RegexMatch> clause = regex::firstMatch(regex(proposalClause), trimmed);
        if (!clause)
            return std::nullopt;
        // The clause was found in the trimmed text, so its end is an offset into that text. "Let's
        // meet at" has its clause end at 6, which leaves "meet at".
        const std::u16string_view rest = trimmed.substr(clause->range().end());
        if (contains(clauseJoiner, rest) || !contains(shortVerbPhrase, rest))
            return std::nullopt;
        // These look at the untrimmed prefix, because rangeEnd needs the blank after "to".
        if (contains(negationOrLimit, prefix) || contains(rangeEnd, prefix))
            return std::nullopt;
        if (hasQuestion || !contains(sentenceEndAfter, after))
            return std::nullopt;
    }

    // A repeated preposition must equal the one just before the old value: "at" agrees with "at",
    // not with "from". It is left out of the replacement, as the prefix already holds it.
    const std::u16string_view correctionPreposition = text::trimmedSpacesAndTabsView(match.group(preposition));
    if (!correctionPreposition.empty()) {
        const std::u16string samePreposition = u"(?i)\\b" + escapedLiteral(correctionPreposition) + u"[ \\t]+$";
        if (!contains(samePreposition, prefix))
            return std::nullopt;
    }

    // A firm cue with no proposal after it skips this test.
    if (!(firmCue && match.group(proposal).empty())) {
        if (!allowsCorrection(prefix, closing, match.group(cue)))
            return std::nullopt;
    }

    switch (inputs.run) {
    case spokenNumberRun:
        if (!parseNumber(oldText) || !parseNumber(newText))
            return std::nullopt;
        break;
    // Only the number may change: "3rd March" to "4th March" passes, "3rd March" to "4th April"
    // does not. Empty pieces from repeated blanks are skipped.
    case ordinalWithWordRun: {
        const auto oldWords = text::split(oldText, u" ");
        const auto newWords = text::split(newText, u" ");
        auto lastNonEmpty = [](const std::vector<std::u16string>& words) {
            for (auto it = words.rbegin(); it != words.rend(); ++it)
                if (!it->empty())
                    return text::lowercased(*it);
            return std::u16string();
        };
        if (lastNonEmpty(oldWords) != lastNonEmpty(newWords))
            return std::nullopt;
        break;
    }
    // The reverse case: the number stays and the last word must differ, as in "12 Oak" to "12
    // Elm". The emptiness tests must come before front() and back().
    case houseNumberRun: {
        auto words = [](std::u16string_view value) {
            std::vector<std::u16string> kept;
            for (auto& word : text::split(value, u" "))
                if (!word.empty())
                    kept.push_back(word);
            return kept;
        };
        const auto oldWords = words(oldText);
        const auto newWords = words(newText);
        if (oldWords.empty() || newWords.empty() || oldWords.front() != newWords.front()
            || oldWords.back() == newWords.back())
            return std::nullopt;
        break;
    }
    case hourRun: {
        if (!contains(timePreposition, prefix))
            return std::nullopt;
        // Two bare hours after a comma cue are the amount run's; without a pause the cue is bare.
        const bool bareCue = text::trimmedSpacesAndTabsView(match.group(cue)).find_first_of(u",.") == std::u16string_view::npos;
        // "3, sorry, 4" is refused here, while "3:30, sorry, 4" and "3 no 4" go on.
        if (!bareCue && !text::contains(oldText, u":") && !text::contains(newText, u":"))
            return std::nullopt;
        break;
    }
    case amountRun:
        // A marked amount cannot be replaced by an unmarked one: "$20" to "30" is refused, "20" to
        // "$30" is not.
        if (contains(unitMark, oldText) && !contains(unitMark, newText))
            return std::nullopt;
        break;
    default:
        break;
    }

    if ((inputs.run == amountRun || inputs.run == spokenNumberRun) && endsInRatioLead(prefix))
        return std::nullopt;
    if (isLiteralContext(prefix))
        return std::nullopt;

    std::u16string replacement = joined({newText, match.group(dayTail)});
    if (hasQuestion) {
        static const std::u16string questionLead = questionLeadPattern();
        const bool proposalAbout = text::contains(text::lowercased(match.group(proposal)), u"about");
        // The question mark of "how about 4?" belongs to the proposal, which is dropped. The
        // result is "4." unless the prefix holds a question lead, which keeps "4?".
        replacement += proposalAbout && !contains(questionLead, prefix) ? u"." : u"?";
    }
    return replacement;
}

} // namespace

std::vector<Rule> typedValueRules()
{
    std::vector<std::u16string> patterns;
    const auto values = typedValuePatterns();
    // The loop index becomes the pattern's position in the rule, which must stay equal to its Run
    // value.
    for (std::size_t run = 0; run < values.size(); ++run)
        patterns.push_back(typedPattern(values[run], run == timeWordRun, run == hourRun));
    return {Rule{u"explicit-typed-correction", std::move(patterns), resolveTyped}};
}

} // namespace sayloft::SpokenCorrections
