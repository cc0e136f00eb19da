// The cue fragments and the guards shared by every self-correction handler.
#include <algorithm>
#include <initializer_list>
#include <memory>
#include <optional>

#include "rules/corrections/SpokenCorrections.h"
#include "rules/common/SpokenCorrectionsRegex.h"
#include "rules/corrections/SpokenCorrectionsRules.h"
#include "text/RegexMatch.h"
#include "text/Text.h"

namespace sayloft::SpokenCorrections {

// --- RuleMatch ---------------------------------------------------------------------------------

RuleMatch::RuleMatch(std::u16string_view text, std::vector<std::ptrdiff_t> groupBounds)
    : text_(text), bounds_(std::move(groupBounds))
{
}

std::u16string_view RuleMatch::prefix() const
{
    return sentencePrefix(text_, start());
}

bool RuleMatch::participated(int group) const
{
    // Bounds are stored flat, with group n at 2n and 2n + 1. A negative bound or an index past the
    // end both count as a group that took no part.
    const auto index = static_cast<std::size_t>(group) * 2;
    return index + 1 < bounds_.size() && bounds_[index] >= 0 && bounds_[index + 1] >= 0;
}

std::u16string_view RuleMatch::group(int group) const
{
    if (!participated(group))
        return {};
    return text_.substr(groupStart(group), groupEnd(group) - groupStart(group));
}

std::size_t RuleMatch::groupStart(int group) const
{
    // An absent group reports the start of the match here and in groupEnd, so its range is empty
    // but still a valid position.
    return participated(group) ? static_cast<std::size_t>(bounds_[static_cast<std::size_t>(group) * 2]) : start();
}

std::size_t RuleMatch::groupEnd(int group) const
{
    return participated(group) ? static_cast<std::size_t>(bounds_[static_cast<std::size_t>(group) * 2 + 1]) : start();
}

std::u16string joined(std::initializer_list<std::u16string_view> pieces)
{
    // Adds up the sizes first so that the result is allocated once.
    std::size_t size = 0;
    for (auto piece : pieces)
        size += piece.size();
    std::u16string result;
    result.reserve(size);
    for (auto piece : pieces)
        result.append(piece);
    return result;
}

bool finds(const icu::RegexPattern* pattern, std::u16string_view text)
{
    return contains(pattern, text);
}

// --- Cue fragments -------------------------------------------------------------------------------

const std::u16string& softCuePattern()
{
    static const std::u16string pattern =
        uR"re(,[ \t]*(?:(?i:or)[ ,]+)?(?i:(?:wait|actually|sorry|no|I meant|let me correct that|make (?:it|that))(?:[ ,]+(?:wait|actually|sorry|no|I meant|let me correct that|make (?:it|that)|I mean))*)(?:(?<!(?i:wait))[ ,]+|(?<=(?i:wait))[ \t]*,[ \t,]*))re";
    return pattern;
}

const std::u16string& firmCuePattern()
{
    static const std::u16string pattern =
        uR"re([,.][ \t]*(?i:(?:oh[ ,]+)?(?:no[ ,]+(?:wait|(?:sorry[ ,]+)?I mean)|wait[ ,]+no|sorry[ ,]+I mean|I mean|scratch that|correction))[ ,]+)re";
    return pattern;
}

const std::u16string& pauseCuePattern()
{
    // The mark in front is optional for "sorry", "no wait" and the like, but required for
    // "correction", which is otherwise an ordinary noun. "Make it" and "make that" count only
    // after "no" or "wait".
    static const std::u16string pattern =
        uR"re((?:[ \t]*(?:[,.;][ \t]*)?(?i:(?:oh[ ,]+)?(?:no[ ,]+(?:wait|sorry|(?:wait[ ,]+)?make (?:it|that))|sorry|wait[ ,]+make (?:it|that)|scratch that))[ ,\t]+|[ \t]*[,.;][ \t]*(?i:correction)[ ,\t]+))re";
    return pattern;
}

const std::u16string& bareNoCuePattern()
{
    // The separator in front is required, either spaces or a comma, so the end of a longer word is
    // never taken for "no".
    static const std::u16string pattern = uR"re((?:[ \t]+|[ \t]*,[ \t]*)(?i:no)[ ,\t]+)re";
    return pattern;
}

const std::u16string& orFirmCuePattern()
{
    // Differs from the firm cue in three ways: only a comma may lead it, "or" may come before the
    // cue, and "wait, no" is not accepted.
    static const std::u16string pattern =
        uR"re(,[ \t]*(?:(?i:or)[ ,]+)?(?i:(?:oh[ ,]+)?(?:no[ ,]+(?:wait|(?:sorry[ ,]+)?I mean)|sorry[ ,]+I mean|I mean|scratch that|correction))[ ,]+)re";
    return pattern;
}

const std::u16string& commaCueRegexPattern()
{
    // Anchored at both ends, as is the strong form below, so a cue is judged as a whole with its
    // leading mark and trailing separators.
    static const std::u16string pattern = u"^" + softCuePattern() + u"$";
    return pattern;
}

const std::u16string& strongCueRegexPattern()
{
    static const std::u16string pattern = u"^" + firmCuePattern() + u"$";
    return pattern;
}

const std::u16string& cuePattern()
{
    // A run such as ", no wait, sorry" is one match, not three. The closing word edge keeps "now"
    // from counting as "no".
    static const std::u16string pattern =
        uR"re((?i)(?:[,.;]|[ \t])[ \t]*(?:or[ ,]+)?(?:no|wait|actually|sorry|I mean|I meant|make (?:it|that)|scratch that|correction)(?:[ ,\t]+(?:no|wait|actually|sorry|I mean|I meant|make (?:it|that)|scratch that|correction))*\b)re";
    return pattern;
}

// Every cue accepted by the fragments above contains at least one of these words, so a text
// without them holds no cue. A cue word added to a fragment must be added here too, or texts that
// use only the new word would be missed.
const std::u16string& cuePrefilterPattern()
{
    // As the cue words are matched, "sorry" and "scratch" need a word edge on their right only.
    static const std::u16string pattern =
        uR"re((?i)(?:(?<![\p{L}\p{M}\p{N}_])(?:no|wait|mean|meant|correct|correction|actually|make)|sorry|scratch)(?![\p{L}\p{M}\p{N}_]))re";
    return pattern;
}

// --- Literal context ----------------------------------------------------------------------------

namespace {

// Whether the pattern finds a match starting at or after `from`; the text before `from` stays
// visible to look-behinds and "^" still means the start of the whole text.
bool containsFrom(const std::u16string& pattern, std::u16string_view text, std::size_t from)
{
    const icu::RegexPattern* compiled = regex(pattern);
    if (!compiled)
        return false;
    UErrorCode status = U_ZERO_ERROR;
    // The matcher refers to this string and does not copy it, so the string must outlive the
    // matcher.
    const icu::UnicodeString input = icuView(text);
    std::unique_ptr<icu::RegexMatcher> matcher(compiled->matcher(input, status));
    if (U_FAILURE(status) || !matcher)
        return false;
    // ICU reports an error for a start beyond the end of the input, hence the clamp. An error
    // counts as no match.
    const bool found = matcher->find(static_cast<int64_t>(std::min(from, text.size())), status);
    return U_SUCCESS(status) && found;
}

// For a pattern whose match may hold no mark but a leading one (it ends in "[^.!?\n]*$" or
// "[^.!?]*$"), a match can only start at or after the last mark: searching from there gives
// the same answer without trying every earlier position of a long sentence.
bool containsInLastSegment(const std::u16string& pattern, std::u16string_view text, std::u16string_view marks)
{
    const std::size_t lastMark = text.find_last_of(marks);
    // The search begins on the mark itself, not after it, because some patterns open with a mark
    // and white space. Without any mark the whole text is searched.
    return containsFrom(pattern, text, lastMark == std::u16string_view::npos ? 0 : lastMark);
}

bool containsAfterLastMark(const std::u16string& pattern, std::u16string_view text)
{
    // These marks must agree with the characters excluded by the tail of the patterns passed in.
    // Patterns ending in "[^.!?]*$" may cross a line break and so call containsInLastSegment with
    // ".!?".
    return containsInLastSegment(pattern, text, u".!?\n");
}

const std::u16string instruction =
    uR"re((?i)(?:^|[.!?]\s+)(?:then\s+|please\s+)?(?:tell|ask|write|type|enter|draft|translate|rewrite|summarize|reply|respond|answer|explain|describe|make|create|generate|give me|show me)\b)re";
const std::u16string reportingPattern =
    uR"re((?i)\b(?:say|says|said|saying|telling|asking|read|reads|state|states|stated|show|shows|showed|display|displays|displayed|write|writes|wrote|report|reports|reported|record|records|recorded|recording|recall|recalls|recalled|recalling|testify|testifies|testified|testifying|log|logs|logged|logging|return|returns|returned|returning|tells|told|asks|asked|quotes|quoted|quoting)\b[^.!?\n]*$)re";
const std::u16string repeatRequestPattern =
    uR"re((?i)\b(?:repeat|say|state)\b[^.!?\n]{0,50}\b(?:phrase|word|exact|verbatim)\b[^.!?\n]*$)re";
const std::u16string labelPattern =
    uR"re((?i)\b(?:word|phrase|expression|reaction|label|command|option|value|choice|name|button|term|message|text|title|heading|caption|description|notice|prompt|tooltip|field|menu|setting|transcript|audit trail|API response|witness report)s?\b[^.!?\n]{0,80}\b(?:is|are|includes?|contains?|lists?|listed|was|were|means?)\b[^.!?\n]*$)re";
const std::u16string keepTheWordPattern =
    uR"re((?i)\b(?:use|keep|preserve|write|type|enter|set)\b[^.!?\n]{0,40}\b(?:the[ \t]+)?(?:word|phrase|expression|reaction|label|command|option|value|choice|name|button|term|message|text|title|heading|caption|description|notice|prompt|tooltip|field|menu|setting|transcript|audit trail|API response|witness report)s?\b[^.!?\n]*$)re";

// End of the first match, or nothing.
std::optional<std::size_t> firstMatchEnd(const icu::RegexPattern* pattern, std::u16string_view text)
{
    const std::optional<RegexMatch> match = regex::firstMatch(pattern, text);
    if (!match)
        return std::nullopt;
    return match->range().end();
}

} // namespace

// Lets a caller find the end of the instruction itself and pass it to
// isLiteralContextAfterInstruction.
const std::u16string& instructionPattern()
{
    return instruction;
}

bool isLiteralContext(std::u16string_view text)
{
    return isLiteralContextAfterInstruction(text, firstMatchEnd(regex(instruction), text));
}

// The end must come from a match in this same text, since substr throws for a position beyond the
// end.
bool isLiteralContextAfterInstruction(std::u16string_view text, std::optional<std::size_t> instructionEnd)
{
    // Instruction verbs such as "write" are also reporting verbs, so "Write a note to Sam" would
    // count as reported speech. The reporting test is waived when no such verb follows the
    // instruction in the last sentence: "Tell her he said" still has "said" and stays literal. A
    // request to repeat exact words is never waived.
    bool reportingWaived = false;
    if (instructionEnd) {
        reportingWaived = !containsAfterLastMark(reportingPattern, text.substr(*instructionEnd))
            && !containsAfterLastMark(repeatRequestPattern, text);
    }
    // The label test here and the last test below ignore the waiver, so "Write the word" is
    // literal although it opens with an instruction.
    if (containsAfterLastMark(labelPattern, text))
        return true;
    if (!reportingWaived && containsAfterLastMark(reportingPattern, text))
        return true;
    return containsAfterLastMark(keepTheWordPattern, text);
}

// --- Guards ---------------------------------------------------------------------------------------

std::u16string_view sentencePrefix(std::u16string_view text, std::size_t position)
{
    // Finds the nearest mark followed by white space before the position. In "Hi. Pay 20" with
    // position 8, the space at index 3 follows a full stop, so the result is "Pay ". The result is
    // empty when the position itself opens a sentence. A line break without a mark before it does
    // not end a sentence.
    position = std::min(position, text.size());
    if (position < 1)
        return {};
    // A single character cannot hold both a mark and the space after it.
    if (position == 1)
        return text.substr(0, 1);
    auto isBreakSpace = [](char16_t c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r'; };
    auto isMark = [](char16_t c) { return c == u'.' || c == u'!' || c == u'?'; };
    // Limits the walk back to about 512 characters; if no break is found there, all the text
    // before the position is returned. The lower bound of 1 keeps text[index - 1] valid.
    const std::size_t lowest = position > 512 ? std::max<std::size_t>(1, position - 512) : 1;
    for (std::size_t index = position - 1; index >= lowest; --index) {
        if (isBreakSpace(text[index]) && isMark(text[index - 1])) {
            std::size_t from = index;
            while (from < position && isBreakSpace(text[from]))
                ++from;
            return text.substr(from, position - from);
        }
        if (index == lowest)
            break;
    }
    return text.substr(0, position);
}

bool allowsCorrection(std::u16string_view before, std::u16string_view after, std::u16string_view cue)
{
    static const std::u16string orCue = uR"re((?i)\bor\b)re";
    static const std::u16string choice =
        uR"re((?i)(?:^|[.!?]\s+)[^.!?]{0,120}\b(?:whether|either|choose|decide|between)\b[^.!?]*$)re";
    static const std::u16string hesitation =
        uR"re((?i)(?:^|[.!?]\s+)[^.!?]{0,120}\b(?:maybe|perhaps|possibly|not sure|uncertain|deciding between)\b[^.!?]*$)re";
    // This fragment ends with the bracket that closes the group opened in afterPattern, so it is
    // not a valid pattern by itself.
    static const std::u16string alternativeAfter =
        uR"re(or\b|maybe\b|perhaps\b|possibly\b|how about\b|what about\b|depending\b|if\b|unless\b|subject to\b))re";
    static const std::u16string verbatimAfter =
        uR"re((?i)^[^.!?\n]{0,80}\b(?:verbatim|exactly|as written|word for word)\b)re";

    // A cue with "or" may offer a choice instead of a correction, so it adds two refusals: a lead
    // such as "whether" or "between" in the same sentence, and a question mark right after.
    // Hesitation words such as "maybe" refuse for any cue.
    const bool orCueHolds = contains(orCue, cue);
    if (orCueHolds && containsInLastSegment(choice, before, u".!?"))
        return false;
    if (containsInLastSegment(hesitation, before, u".!?"))
        return false;
    const std::u16string afterPattern =
        std::u16string(uR"re((?i)^[ \t,]*(?:)re") + (orCueHolds ? u"\\?|" : u"") + alternativeAfter;
    if (contains(afterPattern, after))
        return false;
    // Words such as "verbatim" or "exactly" within reach after the match mean that the spoken text
    // is to be kept as it is.
    return !contains(verbatimAfter, after);
}

// Decides whether the new value ends where the match ends. It does before a mark, a dictated mark
// such as "new line", a joining word, or one short time or preposition phrase that itself ends at
// such a boundary. A mark needs white space or the end after it, so the point in "30.5" is no
// boundary.
bool closesPhrase(std::u16string_view text, bool allowingTo)
{
    static const std::u16string boundary =
        uR"re((?:[.!?;,](?:\s|$)|$|[ \t]+(?i:period|semicolon|comma|colon|new line|new paragraph|question mark|exclamation (?:point|mark))\b|[ \t]+(?i:and|but|so|then|because|since|which|while|before|after|until|when)\b))re";
    static const std::u16string verbFollows =
        uR"re((?i)^[ \t]*,?[ \t]*(?:is|are|was|were|am|be|been|being|will|would|can|could|shall|should|must|may|might|has|have|had|does|do|did|isn['’]t|aren['’]t|wasn['’]t|weren['’]t|won['’]t|doesn['’]t|didn['’]t|hasn['’]t|haven['’]t|hadn['’]t|can['’]t|couldn['’]t|wouldn['’]t|shouldn['’]t)\b)re";
    static const std::u16string boundaryFollows = u"^[ \t]*" + boundary;
    static const std::u16string timeWordFollows =
        uR"re(^[ \t]+(?i:today|tomorrow|tonight|yesterday|Monday|Tuesday|Wednesday|Thursday|Friday|Saturday|Sunday|morning|afternoon|evening|night|next[ \t]+week|this[ \t]+week))re"
        + boundary;
    // Allows one or two words after the preposition and an optional determiner, then requires a
    // boundary. " to Anna." therefore closes the phrase when "to" is allowed and does not
    // otherwise.
    auto prepositionPhrase = [&](bool withTo) {
        return std::u16string(
                   uR"re((?i)^[ \t]*,?[ \t]+(?:for|about|on|in|at|by|with|before|after|regarding|from|via|of|out of)re")
            + (withTo ? u"|to" : u"")
            + uR"re(|including|excluding|plus|per|each)[ \t]+(?:(?:the|a|an|our|your|my|this|next|that|these|those)[ \t]+)?[\p{L}\p{N}'’\-:]+(?:[ \t]+[\p{L}\p{N}'’\-:]+)?)re"
            + boundary;
    };
    static const std::u16string prepositionWithTo = prepositionPhrase(true);
    static const std::u16string prepositionWithoutTo = prepositionPhrase(false);

    // Must run before the boundary test, which would accept the comma in ", is that fine" although
    // the new value goes on as the subject of a verb.
    if (contains(verbFollows, text))
        return false;
    if (contains(boundaryFollows, text))
        return true;
    if (contains(timeWordFollows, text))
        return true;
    return contains(allowingTo ? prepositionWithTo : prepositionWithoutTo, text);
}

bool isAdverbialNow(std::u16string_view value, std::u16string_view before)
{
    static const std::u16string adverbialLead =
        uR"re((?i)(?:\b(?:right|just|for|until|till|by|from|of|than|and|or)[ \t]+|^[ \t]*|[.!?:;][ \t]*)$)re";
    // "Now" counts as a time after words such as "right" or "until", at the start of the text, or
    // after a mark. After other words the answer is false.
    return text::lowercased(value) == u"now" && contains(adverbialLead, before);
}

bool isTimeRefinement(std::u16string_view oldValue, std::u16string_view newValue, std::u16string_view context)
{
    static const std::u16string inThe = uR"re(^(?i:in the)[ \t])re";
    static const std::u16string weekday =
        uR"re((?i)\b(?:Monday|Tuesday|Wednesday|Thursday|Friday|Saturday|Sunday)\b)re";
    static const std::u16string inTheOrThis = uR"re(^(?i:in the|this)[ \t])re";
    static const std::u16string dayBefore =
        uR"re((?i)\b(?:Monday|Tuesday|Wednesday|Thursday|Friday|Saturday|Sunday|today|tomorrow|tonight)[ \t]+$)re";
    // "In the morning" said after "Monday" narrows the day and does not replace it.
    if (contains(inThe, newValue) && contains(weekday, oldValue))
        return true;
    if (!contains(inTheOrThis, newValue))
        return false;
    // The day may also stand just before the old value: with a context of "Meet me tomorrow ", the
    // new value "this evening" refines "tomorrow". The context must end in spaces or tabs after
    // the day.
    return contains(dayBefore, context);
}

bool passesCueTest(std::u16string_view cue, std::u16string_view prefix, std::u16string_view after,
    const PassInputs& inputs)
{
    // Without a comma cue pattern the test is switched off and every cue passes.
    if (!inputs.commaCueRegex)
        return true;
    if (inputs.strongCueRegex && finds(inputs.strongCueRegex, cue))
        return true;
    if (finds(inputs.commaCueRegex, cue))
        return allowsCorrection(prefix, after, u"or");
    // A cue that fits neither pattern passes too; only a plain comma cue depends on its
    // surroundings.
    return true;
}

} // namespace sayloft::SpokenCorrections
