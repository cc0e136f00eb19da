// Rule 2, "explicit-schedule-correction": a day with a clock time, a cue and a new day with a
// time ("Tuesday at 3, no wait, Wednesday at four" -> "Wednesday at 4").
#include <array>

#include "rules/corrections/SpokenCorrections.h"
#include "rules/common/SpokenCorrectionsRegex.h"
#include "rules/corrections/SpokenCorrectionsRules.h"
#include "text/Text.h"

namespace sayloft::SpokenCorrections {

namespace {

// Replaces a day and clock time with the pair spoken after a cue. schedulePattern captures both
// pairs along with an optional ", say," before them and a question mark after them;
// resolveSchedule applies the shared guards, then rebuilds the text from the new pair. Whatever
// else the match consumed, such as "let's make it" or "instead", disappears unless the handler
// puts it back.
const std::u16string scheduleIdentifier = u"explicit-schedule-correction";

// Position gives the value: "four" at index 3 is hour 4. The words are the same as those allowed
// for the new time in schedulePattern.
constexpr std::array<std::u16string_view, 12> hourWords{
    u"one", u"two", u"three", u"four", u"five", u"six", u"seven", u"eight", u"nine", u"ten", u"eleven", u"twelve"};

std::optional<int> hourWordValue(std::u16string_view word)
{
    for (std::size_t index = 0; index < hourWords.size(); ++index)
        if (hourWords[index] == word)
            return static_cast<int>(index) + 1;
    return std::nullopt;
}

std::u16string schedulePattern()
{
    const std::u16string time =
        uR"re((\d{1,2}(?::\d{2})?(?:[ \t]*(?i:AM|PM|a\.m\.|p\.m\.))?))re";
    // Groups are 1 the ", say,", 2 and 3 the old day and time, 4 and 5 the new ones, 6 the
    // question mark. The opening up to the first time word must stay identical to its prefix in
    // SpokenCorrectionsStarts.cpp for startShapeOf to recognise it.
    return uR"re((?:(,[ \t]*(?i:say)[ \t]*,)[ \t]+|(?<!\S))()re" + timeWordPattern() + uR"re()[ \t]+at[ \t]+)re"
        + time + u"(?:" + pauseCuePattern() + uR"re((?:(?i:actually)[ ,]+)?|)re" + softCuePattern()
        + uR"re()(?:(?i:let['’]s|let us|we['’]ll|we will)[ \t]+(?i:go with|go|do|make it|say|switch to|move it to)[ \t]+|(?i:make it|go with|how about|what about)[ \t]+)?()re"
        + timeWordPattern()
        + uR"re()[ \t]+at[ \t]+(\d{1,2}(?::\d{2})?(?:[ \t]*(?i:AM|PM|a\.m\.|p\.m\.))?|(?i:one|two|three|four|five|six|seven|eight|nine|ten|eleven|twelve))(?![\p{L}\p{N}_])(?:[ \t]+(?i:instead)(?![\p{L}\p{N}_]))?(\?)?)re";
}

std::optional<std::u16string> resolveSchedule(const RuleMatch& match, const PassInputs&)
{
    // The question mark is inside the match, so it is put back in front of the rest for the guards
    // to see.
    const std::u16string tail = joined({match.participated(6) ? u"?" : u"", match.after()});
    const std::u16string_view prefix = match.prefix();
    if (isLiteralContext(prefix))
        return std::nullopt;
    if (!closesPhrase(tail, true))
        return std::nullopt;
    if (!allowsCorrection(prefix, tail, match.matched()))
        return std::nullopt;
    if (isTimeRefinement(match.group(2), match.group(4), prefix))
        return std::nullopt;

    std::u16string newTime(match.group(5));
    const std::u16string_view oldTime = match.group(3);
    // The new hour follows the old one's style: "3" then "four" gives "4". The ASCII test matters
    // because \d also accepts other scripts' digits; after those the word stays.
    if (auto hour = hourWordValue(text::lowercased(newTime));
        hour && !oldTime.empty() && text::isAsciiDigit(oldTime.front())) {
        newTime.clear();
        for (char c : std::to_string(*hour))
            newTime.push_back(static_cast<char16_t>(c));
    }

    // A matched ", say," took the blanks after it too, so one space must stand in: "meet, say,
    // Tuesday at 3" continues as "meet Wednesday at 4".
    const std::u16string_view leadIn = match.participated(1) ? u" " : u"";
    std::u16string_view endMark;
    if (match.participated(6)) {
        // With "how about Wednesday at 4?" the question may belong only to the correction. The
        // mark stays if the sentence itself opened as a question ("Can we meet"); after "Let's
        // meet" it becomes a full stop.
        if (text::contains(text::lowercased(match.matched()), u" about ")) {
            static const std::u16string questionLead = questionLeadPattern();
            endMark = contains(questionLead, prefix) ? u"?" : u".";
        } else {
            endMark = u"?";
        }
    }
    return joined({leadIn, match.group(4), u" at ", newTime, endMark});
}

} // namespace

// Tied to a clause start, so "can we" matches at the beginning or after a comma, but "what" in
// "tell me what" does not. Openers such as "so" or "and" may come first.
const std::u16string& questionLeadPattern()
{
    static const std::u16string pattern =
        uR"re((?i)(?:^|[,;:\n])[ \t"“'‘(]*(?:(?:so|and|but|hey|okay|ok|also|then|well)[ ,]+)*(?:can|could|would|will|shall|should|is|are|am|was|were|do|does|did|have|has|had|may|might|what|when|where|who|whom|whose|why|how|which|isn['’]t|aren['’]t|don['’]t|doesn['’]t|didn['’]t|won['’]t|can['’]t|couldn['’]t|wouldn['’]t|shouldn['’]t)\b)re";
    return pattern;
}

std::vector<Rule> scheduleRules()
{
    return {Rule{scheduleIdentifier, {schedulePattern()}, resolveSchedule}};
}

} // namespace sayloft::SpokenCorrections
