/*
 * Joins a condition that was closed as a sentence of its own to the main clause after it, with a
 * comma in place of the period. The list is cut into units once, and neighbouring units are then
 * tested in pairs: mainClauseStart judges the later one, and isIntroClauseToMerge the earlier one.
 * An earlier request can hold a condition back, because the condition may belong to it.
 */
#include "rules/repair/SentenceRepairIntroClause.h"

#include "rules/repair/SentenceRepairClauses.h"
#include "rules/punctuation/SpokenPunctuation.h"

#include <vector>

namespace sayloft::SentenceRepair {
namespace {

bool isRequestPronoun(std::u16string_view word)
{
    return word == u"me" || word == u"us";
}

bool isQuestionModal(std::u16string_view word)
{
    return word == u"can" || word == u"could" || word == u"would" || word == u"will";
}

bool isQuestionSubject(std::u16string_view word)
{
    return word == u"you" || word == u"we";
}

// Moves past at most two leading connectors ("And so please call"), never past limit.
Index skipLeadingConnectors(Index index, Index limit, const Tokens& tokens)
{
    for (int skipped = 0; skipped < 2 && index < limit; ++skipped) {
        if (!leadingConnectorWords().contains(keyAt(index, tokens)))
            break;
        ++index;
    }
    return index;
}

// One unit of the sentence list: a sentence (first…last) or a break token.
struct Unit {
    Index first = 0;
    Index last = 0;
    bool isBreak = false;
};

// The units cover each token once and in order. A sentence closes at a sentence mark, before a
// break token or at the end of the list, so text without a final period is still a unit; start is
// -1 while none is open.
std::vector<Unit> sentenceUnits(const Tokens& tokens)
{
    std::vector<Unit> units;
    const Index count = tokenCount(tokens);
    Index start = -1;
    for (Index k = 0; k < count; ++k) {
        const std::u16string_view token = tokenAt(k, tokens);
        if (isBreak(token)) {
            if (start >= 0)
                units.push_back({start, k - 1, false});
            units.push_back({k, k, true});
            start = -1;
            continue;
        }
        if (start < 0)
            start = k;
        if (endsWithSentenceMark(token)) {
            units.push_back({start, k, false});
            start = -1;
        }
    }
    if (start >= 0)
        units.push_back({start, count - 1, false});
    return units;
}

} // namespace

bool startsWithRequest(Index s, const Tokens& tokens)
{
    const Index p = skipLeadingConnectors(s, tokenCount(tokens), tokens);
    const std::u16string w = keyAt(p, tokens);
    const std::u16string x = keyAt(p + 1, tokens);
    if (imperativeVerbWords().contains(w))
        return true;
    if (w == u"let" && isRequestPronoun(x))
        return true;
    if (w == u"feel" && x == u"free")
        return true;
    if (w == u"just" && (imperativeVerbWords().contains(x) || x == u"let" || x == u"feel"))
        return true;
    return isQuestionModal(w) && isQuestionSubject(x);
}

// The answer has three states: false for a request, true for a statement, and empty when no main
// clause is recognised, in which case the merge loop joins nothing.
std::optional<bool> mainClauseStart(Index s, const Tokens& tokens)
{
    const std::u16string w0 = keyAt(s, tokens);
    // Must come before the request test, which skips connectors itself and would accept "And let
    // me check" as a main clause.
    if (leadingConnectorWords().contains(w0) && w0 != u"then")
        return std::nullopt;
    if (startsWithRequest(s, tokens))
        return false;
    const std::u16string w1 = keyAt(s + 1, tokens);
    if (subjectPronounWords().contains(w0)) {
        if (modalVerbWords().contains(w1))
            return true; // "we can"
        if (modalAdverbWords().contains(w1) && modalVerbWords().contains(keyAt(s + 2, tokens)))
            return true; // "I really should"
    }
    for (const std::u16string_view ending : {std::u16string_view(u"'ll"), std::u16string_view(u"'d")}) {
        if (endsWith(w0, ending) && subjectPronounWords().contains(std::u16string_view(w0).substr(0, w0.size() - ending.size())))
            return true; // "we'll", "you'd"
    }
    if (w0 == u"then")
        return true;
    return std::nullopt;
}

bool isIntroClauseToMerge(Index a, Index b, std::optional<SentenceSpan> before, const Tokens& tokens)
{
    const std::u16string_view last = tokenAt(b, tokens);
    if (!endsWithSingleFullStop(last) || b + 1 >= tokenCount(tokens))
        return false;
    const Index p = skipLeadingConnectors(a, b, tokens);
    if (!conditionOpenerWords().contains(keyAt(p, tokens)))
        return false;
    // At least four tokens are needed from the opener through b: "If you can." gives 2 and fails,
    // "If you can come." gives 3.
    if (b - p < 3)
        return false;
    if (auxiliaryVerbWords().contains(keyAt(p + 1, tokens)))
        return false; // "When can we meet."
    if (isCompleteConditionalSentence(p, tokens))
        return false;
    for (Index k = p; k < b; ++k) {
        if (endsWith(tokenAt(k, tokens), u","))
            return false;
    }
    // A connector in front ("And if you can come") makes the sentence before irrelevant. Without
    // one, "Let me know. If you can come today. We can start." keeps its periods, because "Let me"
    // is a request.
    if (p > a || !before)
        return true;
    // A condition that follows a request may belong to that request.
    return !startsWithRequest(before->first, tokens);
}

std::u16string lowercasingFirstLetter(std::u16string_view token)
{
    const std::u16string key = normalizedWord(token);
    if (key == u"i" || startsWith(key, u"i'"))
        return std::u16string(token);
    return DeterministicFormat::transformingFirstLetter(token, DeterministicFormat::Casing::lower);
}

Tokens mergeIntroClauseSentences(Tokens result)
{
    // Joining rewrites tokens but never adds or removes one, so these indices stay valid through
    // the loop.
    std::vector<Unit> units = sentenceUnits(result);
    if (units.size() < 2)
        return result;
    std::size_t i = 1;
    while (i < units.size()) {
        const Unit& earlier = units[i - 1];
        Unit& later = units[i];
        if (earlier.isBreak || later.isBreak || SpokenPunctuation::breakMarker(later.first, result)) {
            ++i;
            continue;
        }
        const std::optional<bool> opensMain = mainClauseStart(later.first, result);
        bool join = false;
        if (opensMain.has_value()) {
            // Stays empty when the later sentence is a request: the condition can then belong to
            // that one, so an earlier request does not matter.
            std::optional<SentenceSpan> before;
            if (*opensMain && i >= 2 && !units[i - 2].isBreak)
                before = SentenceSpan{units[i - 2].first, units[i - 2].last};
            join = isIntroClauseToMerge(earlier.first, earlier.last, before, result);
        }
        if (!join) {
            ++i;
            continue;
        }
        std::u16string& closing = result[static_cast<std::size_t>(earlier.last)];
        // isIntroClauseToMerge has checked for a single final period, so exactly that is removed.
        closing.pop_back();
        closing += u',';
        std::u16string& opening = result[static_cast<std::size_t>(later.first)];
        opening = lowercasingFirstLetter(opening);
        // After the step of two, this unit can serve as the sentence before, and its request test
        // must then start at the opening of the joined sentence.
        later.first = earlier.first;
        // The joined sentence is never the earlier half of the next pair: at most two join.
        i += 2;
    }
    return result;
}

} // namespace sayloft::SentenceRepair
