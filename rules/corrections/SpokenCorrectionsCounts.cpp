// Rules 7 to 9: a count corrected with "make it" at the end, a numbered place with a letter,
// and a short noun phrase after a determiner corrected by another.
#include "rules/corrections/SpokenCorrections.h"
#include "rules/common/SpokenCorrectionsRegex.h"
#include "rules/corrections/SpokenCorrectionsRules.h"
#include "text/RegexMatch.h"
#include "text/Text.h"

namespace sayloft::SpokenCorrections {

namespace {

// --- Rule 7: "Book 3 tickets for Friday, make it 4." ------------------------------------------

std::u16string deferredCountPattern()
{
    // Group 2 runs from the space after the old number to the comma, so it brings its own leading
    // space. The closing mark is tested by a look-ahead and stays outside the match, which keeps
    // it in the text.
    return u"(?<!\\S)(" + numberPattern() + u")([ \\t]+" + contentWordPattern()
        + uR"re([^.!?\n,]{0,60}?),[ \t]*(?i:make (?:it|that))[ \t]+()re" + numberPattern()
        + uR"re()(?=[.!?]?[ \t]*$))re";
}

std::optional<std::u16string> resolveDeferredCount(const RuleMatch& match, const PassInputs&)
{
    static const std::u16string otherNumber =
        uR"re(\d|\b(?i:one|two|three|four|five|six|seven|eight|nine|ten|twenty|thirty|hundred)\b)re";
    const std::u16string_view prefix = match.prefix();
    if (isLiteralContext(prefix))
        return std::nullopt;
    if (!parseNumber(match.group(1)) || !parseNumber(match.group(3)))
        return std::nullopt;
    // A second number in between leaves it open which one is corrected: "Book 3 tickets for 7
    // people, make it 4" is declined.
    if (contains(otherNumber, match.group(2)))
        return std::nullopt;
    // The pattern lets nothing but a closing mark follow the match, so an empty text is passed. A
    // final "?" therefore does not decline this rule, as it does the others here.
    if (!allowsCorrection(prefix, u"", u"or"))
        return std::nullopt;
    // For "Book 3 tickets for Friday, make it 4." this joins "4" and " tickets for Friday"; no
    // space is added because group 2 starts with one.
    return joined({match.group(3), match.group(2)});
}

// --- Rule 8: "gate 12 B, no wait, 14 C" ---------------------------------------------------------

std::u16string labeledSlotPattern()
{
    // Case is ignored for the place word and the cues alone, so each letter must be a single
    // capital. The last look-ahead keeps "14 Cats" from being read as "14 C".
    return uR"re(\b((?i:locker|unit|room|suite|gate|section|lot|bay))[ \t]+()re" + numberPattern()
        + uR"re()[ \t]+(\p{Lu})(?:)re" + pauseCuePattern() + u"|" + bareNoCuePattern() + u"|" + softCuePattern()
        + u")(" + numberPattern() + uR"re()[ \t]+(\p{Lu})(?![\p{L}\p{N}_]))re";
}

std::optional<std::u16string> resolveLabeledSlot(const RuleMatch& match, const PassInputs&)
{
    const std::u16string_view prefix = match.prefix();
    if (isLiteralContext(prefix) || !closesPhrase(match.after(), true))
        return std::nullopt;
    if (!parseNumber(match.group(2)) || !parseNumber(match.group(4)))
        return std::nullopt;
    if (!allowsCorrection(prefix, match.after(), u"or"))
        return std::nullopt;
    // The place word keeps the case it was spoken with, and old number and letter are dropped:
    // "gate 12 B, no wait, 14 C" becomes "gate 14 C".
    return joined({match.group(1), u" ", match.group(4), u" ", match.group(5)});
}

// --- Rule 9: "the red folder, sorry, the blue folder" ----------------------------------------

const std::u16string determinerGroup =
    uR"re(((?:(?i:the|a|an|my|your|our|their|his|her|its)|(?!(?i:let|it|that|there|here|what|who|where|when|why|how|he|she)['’]s\b)\p{Lu}[\p{L}]+['’]s)))re";

std::u16string shortNounPattern()
{
    // Groups are old determiner, old phrase, cue, new determiner and new phrase. The old phrase
    // takes up to three words but group 5 only one, after an optional number; resolveShortNoun
    // looks at the words behind it itself.
    const std::u16string number = uR"re((?:\d[\d:.,]*[ \t]+)?)re";
    return u"\\b" + determinerGroup + u"[ \\t]+(" + number + u"(?:" + contentWordPattern() + u")(?:[ \\t]+(?:"
        + contentWordPattern() + u")){0,2})((?:" + pauseCuePattern() + u"|" + bareNoCuePattern() + u"|"
        + softCuePattern() + u")|" + orFirmCuePattern() + u")" + determinerGroup + u"[ \\t]+(" + number + u"(?:"
        + contentWordPattern() + uR"re())(?![\p{L}\p{N}_'’]))re";
}

std::vector<std::u16string> lowercaseWords(std::u16string_view text)
{
    return text::splitAtSpacesAndTabs(text::lowercased(text));
}

std::optional<std::u16string> resolveShortNoun(const RuleMatch& match, const PassInputs& inputs)
{
    // With {0,2} this matches even when no word follows, giving an empty tail rather than a
    // failure.
    static const std::u16string tailWords =
        u"^(?:[ \\t]+(?:" + contentWordPattern() + uR"re(|(?i:ones?)\b)){0,2})re";
    static const std::u16string possessive = uR"re(['’]s$)re";
    static const std::u16string participle = uR"re((?:\p{L}{2,}ing|\p{L}{3,}ed)$)re";
    static const std::u16string prepositionBefore =
        uR"re((?i)\b(?:in|on|at|to|into|onto|from|for|with|by|near|inside|outside|under|over|behind|beside)[ \t]+$)re";
    static const std::u16string clauseStartBefore = uR"re((?:^|[.!?,;:\n])[ \t]*$)re";
    static const std::u16string titleBefore =
        uR"re((?:\b(?i:dr|mr|mrs|ms|prof)\.|\b(?i:aunt|auntie|uncle|cousin|grandma|grandpa|gran|granny|nan|nana|sister|brother|mom|mum|dad|father|mother)|[\p{L}\p{N}'’]+[ \t]+\p{Lu}[\p{L}'’\-]*)[ \t]+$)re";
    static const std::u16string makeCue = uR"re((?i)\bmake (?:it|that)\b)re";
    static const std::u16string meanCue = uR"re((?i)\bI mean\b)re";
    static const std::u16string sentenceEnd = uR"re([.!?]\s*$)re";

    const std::u16string_view after = match.after();
    std::size_t tailLength = 0;
    if (const std::optional<RegexMatch> tail = regex::firstMatch(regex(tailWords), after))
        tailLength = tail->range().end();
    // The tail is used for judging only and is not part of the result. In "the red folder, sorry,
    // the blue folder" the match ends at "blue", the tail is " folder", and it stays in the text
    // after the replacement "the blue".
    const std::u16string_view tail = after.substr(0, tailLength);
    const std::u16string_view rest = after.substr(tailLength);

    const std::u16string_view prefix = match.prefix();
    if (isLiteralContext(prefix))
        return std::nullopt;
    // A following "to" phrase is accepted as a close only when no further noun words were found.
    if (!closesPhrase(rest, tail.empty()))
        return std::nullopt;
    // The test for words such as "maybe" looks at the very start of the text it is given, so it
    // runs both right after the match and after the tail. In "the blue folder, maybe" only the
    // second run sees "maybe".
    if (!allowsCorrection(prefix, after, u"or") || !allowsCorrection(prefix, rest, u"or"))
        return std::nullopt;

    const std::vector<std::u16string> oldWords = lowercaseWords(match.group(2));
    const std::vector<std::u16string> newWords = lowercaseWords(joined({match.group(5), tail}));
    const std::u16string_view oldDeterminer = match.group(1);
    const std::u16string_view newDeterminer = match.group(4);
    const bool sameDeterminer = text::lowercased(oldDeterminer) == text::lowercased(newDeterminer);
    // The title test needs more than the sentence prefix: sentencePrefix breaks after a full stop
    // and a space, so its result would begin after "Dr. ".
    const std::u16string_view before = match.before();
    const auto lastWord = [](const std::vector<std::u16string>& words) {
        return words.empty() ? std::u16string() : words.back();
    };

    // A possessive form may really be a short "is", as in "Anna's waiting outside, sorry, the bus
    // broke down". Ending on the same noun counts as proof of a true possessive; without it, a
    // leading -ing or -ed word not after a preposition, or a position at the start of a clause,
    // declines the match.
    if (contains(possessive, oldDeterminer) && !contains(possessive, newDeterminer)) {
        if (lastWord(oldWords) != lastWord(newWords)) {
            if (oldWords.size() >= 2 && contains(participle, oldWords.front())
                && !contains(prepositionBefore, before))
                return std::nullopt;
            if (contains(clauseStartBefore, before))
                return std::nullopt;
        }
        // Holds even when the nouns agree, since the match begins at the possessive word: "Aunt
        // Mary's car, sorry, the car" would leave "Aunt the car".
        if (contains(titleBefore, before))
            return std::nullopt;
    }

    const std::u16string_view cue = match.group(3);
    if (contains(makeCue, cue)) {
        const std::u16string newLast = lastWord(newWords);
        const std::u16string determiner = text::lowercased(oldDeterminer);
        // "Make it" can also be an ordinary request, so more agreement is needed: the same last
        // word, "one" or "ones" for a phrase of at most two words, or single words after the same
        // "a" or "an". "A latte, make it a mocha" passes; "the soup, make it the salad" does not.
        const bool accepted = lastWord(oldWords) == newLast
            || ((newLast == u"one" || newLast == u"ones") && oldWords.size() <= 2)
            || (oldWords.size() == 1 && newWords.size() == 1 && sameDeterminer
                && (determiner == u"a" || determiner == u"an"));
        if (!accepted)
            return std::nullopt;
    }

    if (oldWords == newWords && sameDeterminer)
        return std::nullopt;

    if (contains(meanCue, cue)) {
        if (oldWords.empty() || newWords.empty() || oldWords.back() != newWords.back())
            return std::nullopt;
        if (newWords.size() > oldWords.size()
            && std::equal(oldWords.begin(), oldWords.end(), newWords.end() - static_cast<std::ptrdiff_t>(oldWords.size())))
            return std::nullopt;
    }

    std::u16string determiner(newDeterminer);
    // The prefix is empty at the start of any sentence found by sentencePrefix, not just at the
    // start of the text. The second test covers a mark that stands directly before the match.
    if ((inputs.capitalizeFirst && prefix.empty()) || contains(sentenceEnd, prefix))
        determiner = text::capitalizedFirstLetter(determiner);
    return joined({determiner, u" ", match.group(5)});
}

} // namespace

std::vector<Rule> countRules()
{
    // Each handler relies on the group numbers of the pattern beside it, so a pattern and its
    // handler must change together.
    return {
        Rule{u"explicit-deferred-count-correction", {deferredCountPattern()}, resolveDeferredCount},
        Rule{u"explicit-labeled-slot-correction", {labeledSlotPattern()}, resolveLabeledSlot},
        Rule{u"explicit-short-noun-correction", {shortNounPattern()}, resolveShortNoun},
    };
}

} // namespace sayloft::SpokenCorrections
