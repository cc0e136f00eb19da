/*
 * Walks the tokens once from left to right and, where a period is followed by a mere phrase, drops
 * the period or turns it into a comma. Topic leads are joined first, so the walk works on the list
 * that pass returns. Guards reject breaks, abbreviations, short sentences and greetings before
 * four phrase patterns are tried in order. Repairs change tokens in place, so later positions
 * measure their sentence over text that is already joined.
 */
#include "rules/repair/SentenceRepairFalseBreaks.h"

#include "rules/repair/SentenceRepairFragments.h"
#include "rules/repair/SentenceRepairIntroClause.h"
#include "rules/repair/SentenceRepairTopicLead.h"
#include "rules/punctuation/SpokenPunctuation.h"
#include "text/Text.h"

#include <algorithm>
#include <optional>

namespace sayloft::SentenceRepair {
namespace {

bool isAttributionTail(std::u16string_view token)
{
    if (token == u"&")
        return true;
    const std::u16string trimmed = DeterministicFormat::bareForm(token);
    if (trimmed == u"&")
        return true;
    const std::u16string lower = text::lowercased(trimmed);
    return lower == u"and" || startsWithUppercaseLetter(trimmed);
}

bool opensAttribution(Index index, const Tokens& tokens)
{
    const std::u16string key = keyAt(index, tokens);
    return (key == u"from" || key == u"with") && index >= 0 && index + 1 < tokenCount(tokens);
}

// The first index at or after from whose token breaks an attribution tail (the count when none
// does). A long capitalised tail would otherwise be rescanned at every candidate; the memo is
// dropped whenever a repair touches a token it covered.
class AttributionTailMemo {
public:
    // Every token from from_ up to failure_ has passed, so a start inside that range has the same
    // first failure. After a scan from 5 that failed at 9, a call for 7 gives 9 at once and a call
    // for 10 scans again.
    Index firstFailure(Index from, const Tokens& tokens)
    {
        if (!valid_ || from < from_ || from > failure_) {
            from_ = from;
            failure_ = from;
            while (failure_ < tokenCount(tokens) && isAttributionTail(tokenAt(failure_, tokens)))
                ++failure_;
            valid_ = true;
        }
        return failure_;
    }
    // A repair can turn a capital into a small letter and so shorten a tail, which makes the
    // stored end stale. An index past failure_ also drops the memo, at the cost of a new scan.
    void touched(Index index)
    {
        if (valid_ && index >= from_)
            valid_ = false;
    }

private:
    bool valid_ = false;
    Index from_ = 0;
    Index failure_ = 0;
};

std::u16string withoutFinalFullStop(std::u16string_view token)
{
    return std::u16string(token.substr(0, token.size() - 1));
}

} // namespace

const WordSet& focusAdverbWords()
{
    static const WordSet set = WordSet{u"especially", u"particularly", u"specifically", u"mainly",
        u"mostly", u"primarily", u"notably", u"preferably", u"chiefly"};
    return set;
}

bool isSenderAttribution(Index index, const Tokens& tokens)
{
    if (!opensAttribution(index, tokens))
        return false;
    for (Index k = index + 1; k < tokenCount(tokens); ++k) {
        if (!isAttributionTail(tokenAt(k, tokens)))
            return false;
    }
    return true;
}

Tokens repairFalseSentenceBreaks(Tokens tokens)
{
    if (tokens.size() < 2)
        return tokens;
    tokens = joinTopicLeadSentences(std::move(tokens));
    const Index count = tokenCount(tokens);
    AttributionTailMemo attributionMemo;
    // Gives the same answer as isSenderAttribution, but takes the scan from the memo.
    const auto senderAttribution = [&](Index index) {
        return opensAttribution(index, tokens) && attributionMemo.firstFailure(index + 1, tokens) == count;
    };
    const auto set = [&](Index index, std::u16string value) {
        tokens[static_cast<std::size_t>(index)] = std::move(value);
        attributionMemo.touched(index);
    };
    const auto lowerFirst = [&](Index index) { set(index, lowercasingFirstLetter(tokenAt(index, tokens))); };

    for (Index i = 0; i + 1 < count; ++i) {
        // Both are views into tokens, and set overwrites those strings. Once a repair begins, the
        // branches below use only the copies in stem and nw.
        const std::u16string_view cur = tokenAt(i, tokens);
        const std::u16string_view next = tokenAt(i + 1, tokens);
        if (isBreak(cur) || isBreak(next) || SpokenPunctuation::breakMarker(i + 1, tokens))
            continue;
        if (!endsWithSingleFullStop(cur) || !startsWithLetter(next))
            continue;
        const std::u16string stem = withoutFinalFullStop(cur);
        const std::u16string trimmedStem = DeterministicFormat::bareForm(stem);
        if (trimmedStem.empty() || trimmedStem.find(u'.') != std::u16string::npos
            || abbreviationWords().contains(text::lowercased(trimmedStem)))
            continue; // "e.g.", "U.S.", "Dr."
        // Counts tokens through i: "We left. In the car." has 2 and stays as it is, "We left it.
        // In the car." has 3 and goes on.
        if (sentenceWordCount(i, tokens) < 3)
            continue;
        if (i > 0 && endsWith(tokenAt(i - 1, tokens), u","))
            continue;
        if (isGreetingLead(sentenceStartIndex(i, tokens), i, tokens))
            continue;

        const std::u16string nw = normalizedWord(next);
        // A: a trailing prepositional phrase, unless it leads a topic of its own.
        if (prepositionWords().contains(nw) && isPrepositionalFragment(i + 1, tokens) && !senderAttribution(i + 1)) {
            // A lead that ends on the last token has no sentence after it to introduce, so it is
            // repaired like other phrases.
            const std::optional<Index> leadEnd = topicLeadSentenceEnd(i + 1, tokens);
            if (!leadEnd || *leadEnd + 1 >= count) {
                bool repeated = false; // "Put it in. In the drawer."
                // Looks at the last three tokens. Here "in" is found at i = 2, giving "Put it in,
                // in the drawer."; without a repeat the period goes and no comma replaces it.
                for (Index k = std::max<Index>(0, i - 2); k <= i; ++k)
                    repeated = repeated || keyAt(k, tokens) == nw;
                set(i, repeated ? stem + u"," : stem);
                lowerFirst(i + 1);
                continue;
            }
        }
        // B: "You know, at lunch."
        if (nw == u"you" && i + 3 < count && text::lowercased(tokenAt(i + 2, tokens)) == u"know,"
            && prepositionWords().contains(DeterministicFormat::wordForm(tokenAt(i + 3, tokens)))
            && isPrepositionalFragment(i + 3, tokens)) {
            set(i, stem + u",");
            // Both capitals must go: "We should meet. You know, At lunch." becomes "We should
            // meet, you know, at lunch."
            lowerFirst(i + 1);
            lowerFirst(i + 3);
            continue;
        }
        // C: a focus adverb ("Especially apples.").
        if (focusAdverbWords().contains(nw) && isFocusFragment(i + 1, tokens)) {
            set(i, stem + u",");
            lowerFirst(i + 1);
            continue;
        }
        // D: "Instead of the bus.", "Rather than the bus."
        const std::u16string afterNext = keyAt(i + 2, tokens);
        if (((nw == u"instead" && afterNext == u"of") || (nw == u"rather" && afterNext == u"than"))
            && isPrepositionalFragment(i + 1, tokens)) {
            set(i, stem);
            lowerFirst(i + 1);
        }
    }
    return tokens;
}

} // namespace sayloft::SentenceRepair
