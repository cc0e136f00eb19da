/*
 * Judges one interjected filler by a fixed chain of checks on the words around it. The constructor
 * cuts the previous word, the run and the next word out of the text and derives their lookup keys
 * once. Each check then returns an outcome or hands over to the next, so a later check may rely on
 * what the earlier ones ruled out. The one value that changes on the way is functionWord_, set in
 * step 4 and read from step 10 on. The text itself is not edited: the caller gets an outcome and,
 * for a restart, the range to cut.
 */
#include "rules/fillers/SpokenFillersDecisions.h"

#include <string>
#include <vector>

#include "rules/fillers/SpokenFillersPatterns.h"
#include "rules/fillers/SpokenFillersProbes.h"
#include "rules/fillers/SpokenFillerWords.h"
#include "text/RegexMatch.h"
#include "text/Text.h"

namespace sayloft::SpokenFillers {
namespace {

constexpr std::size_t enumerationWindow = 40;
// In UTF-16 units; the question check uses at most the first five words found in it.
constexpr std::size_t questionWordsWindow = 60;

bool isAsciiUpper(char16_t c)
{
    return c >= u'A' && c <= u'Z';
}

bool isAsciiLower(char16_t c)
{
    return c >= u'a' && c <= u'z';
}

// A text that ends where a sentence starts: only its last non-blank character and the blanks
// after it can decide, so the pattern reads just that tail.
bool endsAtSentenceStart(std::u16string_view before)
{
    // Stops just behind the last non-blank unit, which the tail must include: for "Yes. " start is
    // 4 and the pattern sees ". ". A newline does not count as blank here, so it can be that unit.
    std::size_t start = before.size();
    while (start > 0 && (before[start - 1] == u' ' || before[start - 1] == u'\t'))
        --start;
    // Empty or blank text has no mark to judge; repeatedYou() handles the start of the text
    // itself.
    if (start == 0)
        return false;
    return regex::hasMatch(sentenceEndRegex(), before.substr(start - 1));
}

InterjectedDecision outcome(InterjectedOutcome kind)
{
    return InterjectedDecision{kind, {}};
}

class Decision {
public:
    // The members are initialised in the order they are declared, and pk_, hasLike_, single_ and
    // nk_ read members set before them, so the declarations must keep that order. The run begins
    // with its own comma, so the search for a second one starts at unit 1: ", like" has none and
    // is single, ", like, you know" has one at unit 6.
    Decision(std::u16string_view text, const InterjectedFiller& filler, bool capitalizeFirst)
        : text_(text)
        , filler_(filler)
        , capitalizeFirst_(capitalizeFirst)
        , p_(substring(text, filler.previous))
        , pk_(wordKey(p_))
        , r_(text::lowercased(substring(text, filler.run)))
        , hasLike_(r_.find(u"like") != std::u16string::npos)
        , single_(r_.empty() || r_.find(u',', 1) == std::u16string::npos)
        , n_(substring(text, filler.next))
        , nk_(wordKey(n_))
    {
    }

    InterjectedDecision decide()
    {
        // 1. The sentence already ended before the filler.
        if (endsWithAny(p_, u".!?\u2026"))
            return outcome(InterjectedOutcome::keep);
        // 2. After a copula or perception verb, "like" compares unless a function word or an
        // -ing form follows.
        if (!hasLike_)
            return functionWordFlag();
        // "It was, like, huge" stays, while "he was, like, running" goes on to the later checks. A
        // run of only "you know" never gets here, since it cannot compare.
        if (copulaAndPerceptionVerbs().contains(pk_) && !functionWords().contains(nk_) && !nk_.ends_with(u"ing"))
            return outcome(InterjectedOutcome::keep);
        return meaningfulLike();
    }

private:
    // 3. "like" before a number approximates, after "like" repeats, and before a list enumerates.
    InterjectedDecision meaningfulLike()
    {
        // "Took, like, 5 minutes" stays. With a longer run such as ", like, you know," the number
        // does not protect the filler, and afterContentWord() may join across it.
        if (single_ && text::startsWithNumber(n_))
            return outcome(InterjectedOutcome::keep);
        if (pk_ == u"like")
            return outcome(InterjectedOutcome::keep);
        // In "is red, like, green, and blue" the word before "red" is a copula, "green," carries a
        // comma and "and" follows, so "like" is taken as part of the list.
        if (single_ && n_.ends_with(u',') && copulaAndPerceptionVerbs().contains(wordKeyBefore(text_, filler_.previous.location))) {
            const std::u16string after = wordKeyAfter(text_, filler_.next.end());
            // The raw word is needed here, because wordKey would trim the comma that shows the
            // list going on.
            const std::vector<std::u16string_view> following
                = fillerWords(windowAfter(text_, filler_.next.end(), enumerationWindow));
            if (after == u"and" || after == u"or" || (!following.empty() && following.front().ends_with(u',')))
                return outcome(InterjectedOutcome::keep);
        }
        return functionWordFlag();
    }

    // 4. Whether the previous word is a function word; single letters may be list labels.
    InterjectedDecision functionWordFlag()
    {
        // "A, like, B" stays as two labels. "I" counts as the pronoun unless a numeral follows, so
        // "I, like, II" stays too. Another single letter, the article "a" included, is not treated
        // as a function word when no label follows.
        if (text::graphemeCount(p_) == 1 && text::isLetter(text::codePointAt(p_, 0))) {
            if (pk_ == u"i" && !regex::hasMatch(romanNumeralRegex(), n_))
                functionWord_ = true;
            else if (regex::hasMatch(listLabelRegex(), n_))
                return outcome(InterjectedOutcome::keep);
            else
                functionWord_ = false;
        } else {
            functionWord_ = true;
        }
        // Until here the flag only says that the word may be a function word; the set decides.
        functionWord_ = functionWord_ && functionWords().contains(pk_);
        // With "like" in the run, such a word is handled as a content word by step 10 and after; a
        // run of only "you know" leaves the flag alone.
        if (functionWord_ && hasLike_ && objectAndHedgeWords().contains(pk_))
            functionWord_ = false;

        // 5. "you, you know, ..." may be a restart of the same "you".
        if (pk_ == u"you" && trimmedRun().starts_with(u"you know"))
            return repeatedYou();
        return restart();
    }

    // 6. A repeated "you" at a sentence start is cut with the filler.
    InterjectedDecision repeatedYou()
    {
        // The match begins at the previous word, so this is the text in front of the first "you".
        const std::u16string_view before = text_.substr(0, filler_.match.location);
        // At the very start of the text only capitalizeFirst_ can tell that a sentence begins.
        const bool atSentenceStart = (before.empty() && capitalizeFirst_) || endsAtSentenceStart(before);
        // "You, you know, you should" becomes "You should" when the repeat may be cut, otherwise
        // "You, you should". Steps 7 to 12 are not reached from here.
        if (atSentenceStart && nk_ == u"you") {
            const RepeatCheck repeat = repeatedPhraseAfterFiller(text_, filler_.previous.end(), filler_.next.location);
            if (repeat.kind == RepeatCheck::Kind::removable)
                return InterjectedDecision{InterjectedOutcome::restartJoin, repeat.range};
        }
        return outcome(InterjectedOutcome::commaJoin);
    }

    // 7. The speaker repeats the words before the filler.
    InterjectedDecision restart()
    {
        // A removable repeat is cut together with the filler. One that must stay keeps a comma
        // between its two copies. With no repeat the judgement goes on.
        const RepeatCheck repeat = repeatedPhraseAfterFiller(text_, filler_.previous.end(), filler_.next.location);
        if (repeat.kind == RepeatCheck::Kind::removable)
            return InterjectedDecision{InterjectedOutcome::restartJoin, repeat.range};
        if (repeat.kind == RepeatCheck::Kind::notRemovable)
            return outcome(InterjectedOutcome::commaJoin);
        return correctionAhead();
    }

    // 8. A self-correction keeps the comma before its cue.
    InterjectedDecision correctionAhead()
    {
        if (correctionCueFollows(text_, filler_.next.location))
            return outcome(InterjectedOutcome::commaJoin);
        // Just these words can stand first in an inverted question; with another next word step 9
        // is skipped.
        if (finiteVerbs().contains(nk_) || negatedDoWords().contains(nk_))
            return questionAfterFiller();
        return nextWordClass();
    }

    // 9. A finite verb after the filler may open a direct question ("So, you know, is he coming?").
    InterjectedDecision questionAfterFiller()
    {
        // A mark on the verb closes its clause, so no subject can follow it.
        if (endsWithAny(n_, u",.!?;:\u2026"))
            return nextWordClass();
        if (!questionAhead(text_, filler_.next.location))
            return nextWordClass();

        // The window starts behind the verb, so the first word is the candidate subject: in "So,
        // you know, is he coming?" it is "he" and the second is "coming?".
        std::vector<std::u16string_view> words = fillerWords(windowAfter(text_, filler_.next.end(), questionWordsWindow));
        if (words.size() > 5)
            words.resize(5);
        const std::u16string_view first = words.size() > 0 ? words[0] : std::u16string_view{};
        const std::u16string_view second = words.size() > 1 ? words[1] : std::u16string_view{};
        const std::u16string w0 = wordKey(first);
        const std::u16string w1 = wordKey(second);

        const bool firstEndsClause = endsWithAny(first, u",;:");
        bool verbLater = false;
        for (std::size_t index = 2; index < words.size(); ++index) {
            const std::u16string key = wordKey(words[index]);
            // The length test lets "moved" count as a verb but not "red". The verb test comes
            // before the mark test, so a verb that ends the sentence still counts.
            if (clauseVerbs().contains(key) || (key.ends_with(u"ed") && text::graphemeCount(key) >= 4)) {
                verbLater = true;
                break;
            }
            if (endsWithAny(words[index], u".!?\u2026"))
                break;
        }
        // "The point, you know, is that we moved, right?" is a statement: "that" opens a clause
        // with the subject "we" and the verb "moved".
        const bool thatClause = w0 == u"that" && !endsWithAny(second, u"?.!\u2026") && subjectWords().contains(w1) && verbLater;
        // "The car, you know, is here now, right?" only ends in a tag, so "is here" is no
        // inversion.
        const bool thereHere = (w0 == u"there" || w0 == u"here")
            && (second.empty() || timeAndMannerWords().contains(w1) || tagQuestionAhead(text_, filler_.next.location));
        // In "had it in the car" the second word "in" shows "had" to be the main verb.
        const bool blocked = firstEndsClause || thatClause || thereHere
            || ((nk_ == u"have" || nk_ == u"has" || nk_ == u"had") && prepositionAndDeterminerWords().contains(w1));
        // The verb has to suit the kind of subject behind it: an auxiliary with a personal
        // pronoun, a copula or perception verb with a word that can open a noun phrase, or a
        // negated "do" with a pronoun.
        const bool inverted = !blocked
            && ((subjectPronouns().contains(w0) && auxiliaryVerbs().contains(nk_))
                || (copulaAndPerceptionVerbs().contains(nk_) && nounPhraseStartWords().contains(w0))
                || (negatedDoWords().contains(nk_) && (subjectPronouns().contains(w0) || w0 == u"it")));

        // After a subject word the inversion alone proves a new clause. After other words more
        // evidence is asked for below.
        if (subjectWords().contains(pk_))
            return inverted ? outcome(InterjectedOutcome::commaJoin) : nextWordClass();
        // The search for a verb starts at the end of the previous word, so that word is examined
        // as well.
        if (inverted
            && (demonstrativeWords().contains(pk_) || verbBefore(text_, filler_.previous.end())
                || directQuestionAhead(text_, filler_.next.location)))
            return outcome(InterjectedOutcome::commaJoin);
        return nextWordClass();
    }

    // 10. Interjections after the filler keep a clause break; otherwise the previous word decides.
    InterjectedDecision nextWordClass()
    {
        if (interjectionWords().contains(nk_)) {
            // The interjection has its own comma, so it stands as an aside and needs one in front
            // too.
            if (n_.ends_with(u','))
                return outcome(InterjectedOutcome::commaJoin);
            if (functionWord_)
                return afterFunctionWord();
            if (copulaAndPerceptionVerbs().contains(pk_))
                return afterContentWord();
            return outcome(InterjectedOutcome::commaJoin);
        }
        return functionWord_ ? afterFunctionWord() : afterContentWord();
    }

    // 11. After a function word the phrase usually continues ("to, like, get it done").
    InterjectedDecision afterFunctionWord()
    {
        // In "to, you know, like." the next word is itself a closing filler. The text stays whole
        // here, and the trailing pattern matches the entire run.
        if ((nk_ == u"like" || nk_ == u"you")
            && regex::hasMatch(fillerAtEndRegex(), text_.substr(filler_.next.location)))
            return outcome(InterjectedOutcome::keep);
        if (!continuationWords().contains(pk_))
            return outcome(InterjectedOutcome::join);
        // A new subject shows that the phrase was broken off: "to, like, we should go" becomes
        // "to, we should go".
        if (subjectWords().contains(nk_) || questionWords().contains(nk_))
            return outcome(InterjectedOutcome::commaJoin);
        // Must come before the look ahead, which starts at this same word and would turn the join
        // into a comma.
        if (finiteVerbs().contains(nk_))
            return outcome(InterjectedOutcome::join);
        // A verb a little further on means that the next word opens a clause of its own.
        if (finiteVerbAhead(text_, filler_.next.location))
            return outcome(InterjectedOutcome::commaJoin);
        return outcome(InterjectedOutcome::join);
    }

    // 12. After a content word: a capitalised name is an example ("a city, like, Paris").
    InterjectedDecision afterContentWord()
    {
        // An ASCII capital followed by a small letter marks a name, so "Paris" stays an example
        // while "NASA" goes on to the checks below.
        if (hasLike_ && text::startsWithUppercase(n_) && !subjectWords().contains(nk_) && !demonstrativeWords().contains(nk_)
            && n_.size() >= 2 && isAsciiUpper(n_[0]) && isAsciiLower(n_[1]) && !finiteVerbs().contains(nk_)
            && !conjunctionWords().contains(nk_))
            return outcome(InterjectedOutcome::keep);
        // Subject and verb belong together: "The plan, you know, is good" becomes "The plan is
        // good".
        if (finiteVerbs().contains(nk_))
            return outcome(InterjectedOutcome::join);
        // The clause has its verb and no new one starts, so the next word completes it: "We
        // wanted, like, bread" becomes "We wanted bread".
        if (single_ && !subjectWords().contains(nk_) && !questionWords().contains(nk_)
            && !finiteVerbAhead(text_, filler_.next.location) && verbBefore(text_, filler_.previous.end()))
            return outcome(InterjectedOutcome::join);
        // A number after a single "like" was kept in step 3, so those that arrive here follow "you
        // know" or a longer run.
        return outcome(text::startsWithNumber(n_) ? InterjectedOutcome::join : InterjectedOutcome::commaJoin);
    }

    // The filler run without the commas, blanks and tabs around it.
    std::u16string_view trimmedRun() const
    {
        // The result is a view into r_, so it may not outlive this object. As r_ is lower case,
        // the caller can compare it directly.
        const std::u16string_view run = r_;
        const std::size_t first = run.find_first_not_of(u", \t");
        if (first == std::u16string_view::npos)
            return {};
        return run.substr(first, run.find_last_not_of(u", \t") - first + 1);
    }

    std::u16string_view text_;
    InterjectedFiller filler_;
    bool capitalizeFirst_;
    std::u16string_view p_;
    std::u16string pk_;
    std::u16string r_;
    bool hasLike_;
    bool single_;
    std::u16string_view n_;
    std::u16string nk_;
    bool functionWord_ = false;
};

} // namespace

// The result holds an outcome and offsets, not views, so it may outlive the text.
InterjectedDecision decideInterjectedFiller(std::u16string_view text, const InterjectedFiller& filler, bool capitalizeFirst)
{
    return Decision(text, filler, capitalizeFirst).decide();
}

} // namespace sayloft::SpokenFillers
