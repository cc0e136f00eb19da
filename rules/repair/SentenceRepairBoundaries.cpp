/*
 * Removes sentence breaks that a transcript should not have, working in place on one token list.
 * repairSentenceBoundaries runs the passes in a fixed order, and among them BoundaryLoop looks at
 * each neighbouring pair and either keeps the period, strips it, or strips it and lower-cases the
 * following word. The predicates further down settle the harder pairs, chiefly whether a number
 * and the capitalised words after it form an address. The loop changes a token's text but not the
 * number of tokens, which is what lets it hold indexes and a remembered scan position.
 */
#include "rules/repair/SentenceRepairBoundaries.h"

#include "rules/repair/SentenceRepairClauses.h"
#include "rules/repair/SentenceRepairDanglingWord.h"
#include "rules/repair/SentenceRepairFalseBreaks.h"
#include "rules/repair/SentenceRepairIntroClause.h"
#include "rules/repair/SentenceRepairSplitDomains.h"
#include "rules/punctuation/SpokenPunctuation.h"
#include "text/Text.h"

namespace sayloft::SentenceRepair {
namespace {

// A real sentence end for the later-sentence test: a single period that is no abbreviation's.
bool isLaterSentenceEnd(std::u16string_view token)
{
    if (!endsWithSingleFullStop(token))
        return false;
    // A period inside the stem marks a dotted abbreviation or a number: "p.m." leaves "p.m", so
    // its last period is not taken as an end.
    const std::u16string_view stem = token.substr(0, token.size() - 1);
    return stem.find(u'.') == std::u16string_view::npos && !abbreviationWords().contains(DeterministicFormat::wordForm(stem));
}

// Where a walk from k for the later-sentence test stops: a break or a sentence end, or the
// count when neither comes.
Index laterSentenceStop(Index k, const Tokens& tokens)
{
    Index p = std::max<Index>(k, 0);
    while (p < tokenCount(tokens) && !isBreakAt(p, tokens) && !isLaterSentenceEnd(tokenAt(p, tokens)))
        ++p;
    return p;
}

// "NASA", "McDonald", "iPhone": a capital after the first letter.
bool hasCapitalAfterFirstLetter(std::u16string_view word)
{
    bool seenLetter = false;
    for (std::size_t i = 0; i < word.size(); i = text::nextCodePointIndex(word, i)) {
        const char32_t c = text::codePointAt(word, i);
        if (!text::isLetter(c))
            continue;
        if (seenLetter && text::isUppercase(c))
            return true;
        seenLetter = true;
    }
    return false;
}

// The word after a joined boundary: lower-cased, except "I" and its contractions, acronyms and
// mixed-case words, whose capitals are part of the word rather than the sentence start.
std::u16string lowercasingJoinedWord(std::u16string_view word)
{
    if (hasCapitalAfterFirstLetter(word))
        return std::u16string(word);
    return lowercasingFirstLetter(word);
}

// The boundary loop over the tokens, in place.
class BoundaryLoop {
public:
    explicit BoundaryLoop(Tokens& tokens)
        : tokens_(tokens)
        , count_(tokenCount(tokens))
    {
        // Breaks at the end of the text are not words, so they are skipped; the index is -1 when
        // the list holds nothing but breaks. It stays valid through the run because repairs never
        // add or remove tokens.
        lastWord_ = count_ - 1;
        while (lastWord_ >= 0 && isBreakAt(lastWord_, tokens_))
            --lastWord_;
    }

    void run()
    {
        for (Index i = 0; i + 1 < count_; ++i)
            repairAt(i);
    }

private:
    void repairAt(Index i)
    {
        const std::u16string cur(tokenAt(i, tokens_));
        const std::u16string next(tokenAt(i + 1, tokens_));
        if (isBreak(cur) || isBreak(next) || SpokenPunctuation::breakMarker(i + 1, tokens_))
            return;
        if (!startsWithLetter(next))
            return;
        const char32_t c = firstCodePoint(next);
        const bool nextIsLower = text::isLowercase(c);

        // Two or more dots or an ellipsis character count as hesitation: "so... We" becomes "so
        // we". Unlike a single period, this branch asks nothing about abbreviations or clauses.
        if (endsWith(cur, u"..") || endsWith(cur, u"\u2026")) {
            std::u16string stem = cur;
            while (!stem.empty() && (stem.back() == u'.' || stem.back() == u'\u2026'))
                stem.pop_back();
            if (stem.empty())
                return;
            const std::u16string a = DeterministicFormat::wordForm(stem);
            const std::u16string b = DeterministicFormat::wordForm(next);
            // The same word on both sides is kept apart only if the second is capitalised or is
            // "you" or "it"; "the... the" is still joined.
            if (a == b && (text::isUppercase(c) || b == u"you" || b == u"it"))
                return; // "I... I don't know."
            join(i, std::move(stem));
            return;
        }
        if (!endsWith(cur, u"."))
            return;

        std::u16string stem = cur.substr(0, cur.size() - 1);
        const std::u16string ts = DeterministicFormat::bareForm(stem);
        if (ts.empty())
            return;
        const std::u16string lowerTs = text::lowercased(ts);
        if ((lowerTs == u"you" || lowerTs == u"it") && DeterministicFormat::wordForm(next) == lowerTs)
            return; // "Thank you. You too."
        const std::u16string pw = normalizedWord(ts);
        const std::u16string nw = normalizedWord(next);
        const bool unfinished = unfinishedEndWords().contains(pw);
        const bool letterName = ts == u"A" && i > 0;
        const auto isAddress = [&] { return isHouseNumber(ts) && startsStreetName(i + 1, tokens_); };

        // These two tests come first because they keep the period, and the lower-case branch below
        // would otherwise strip it. An unfinished word such as "the" skips them, since its period
        // is false whatever follows.
        if (!unfinished || letterName) {
            // An "If …" sentence with more text after it stays apart from a statement.
            if (nw == u"if" && !isAddress() && laterSentenceEndAfter(i + 1)
                && !startsWithRequest(sentenceStartIndex(i, tokens_), tokens_))
                return;
            // A lower-case "when it rains, we stay in." is a full sentence by itself, with three
            // tokens after the comma, so the period before it stays.
            if (nextIsLower && clauseOpenerWords().contains(nw) && isCompleteConditionalSentence(i + 1, tokens_))
                return;
        }
        // The next word already starts low, so only the period goes. It stays after "p.m", after a
        // listed abbreviation, and before mixed-case words, whose small first letter says nothing
        // about the sentence.
        if (nextIsLower) {
            if (ts.find(u'.') != std::u16string::npos || abbreviationWords().contains(lowerTs)
                || hasUppercaseAfterFirst(next))
                return; // "eBay", "iPhone"
            drop(i, std::move(stem));
            return;
        }
        if (isAddress()) {
            drop(i, std::move(stem)); // the street name keeps its capital
            return;
        }
        if (unfinished) {
            if (!letterName)
                join(i, std::move(stem)); // "Send it to the. Office manager."
            return;
        }
        if (ts.find(u'.') != std::u16string::npos || abbreviationWords().contains(lowerTs))
            return;
        if (clauseOpenerWords().contains(nw) && !isCompleteConditionalSentence(i + 1, tokens_))
            join(i, std::move(stem)); // "I'll call you. When I get home."
    }

    static bool hasUppercaseAfterFirst(std::u16string_view word)
    {
        const std::size_t first = text::nextCodePointIndex(word, 0);
        return !text::allCodePoints(word.substr(first), [](char32_t c) { return !text::isUppercase(c); });
    }

    void drop(Index i, std::u16string stem)
    {
        tokens_[static_cast<std::size_t>(i)] = std::move(stem);
    }

    void join(Index i, std::u16string stem)
    {
        tokens_[static_cast<std::size_t>(i)] = std::move(stem);
        std::u16string& next = tokens_[static_cast<std::size_t>(i + 1)];
        next = lowercasingJoinedWord(next);
    }

    // hasLaterSentenceEnd, with the walk remembered: positions are visited in order and a
    // repair only touches tokens i and i + 1, so a walk already made from an earlier index
    // still holds for every later index up to where it stopped. Without this, a long run of
    // abbreviations followed by "if" would rescan to the end at each one.
    bool laterSentenceEndAfter(Index k)
    {
        // A walk from 4 that stopped at 9 answers for 4 to 9; asking for 10 or for 3 starts a new
        // one.
        if (!stopKnown_ || k < stopFrom_ || k > stop_) {
            stopFrom_ = k;
            stop_ = laterSentenceStop(k, tokens_);
            stopKnown_ = true;
        }
        if (stop_ >= count_ || isBreakAt(stop_, tokens_))
            return false;
        return lastWord_ > stop_;
    }

    Tokens& tokens_;
    Index count_ = 0;
    Index lastWord_ = -1;
    bool stopKnown_ = false;
    Index stopFrom_ = 0;
    Index stop_ = 0;
};

} // namespace

// "if" is also in clauseOpenerWords: here it is the word before the period, there the word after
// it.
const WordSet& unfinishedEndWords()
{
    static const WordSet set{u"the", u"a", u"an", u"your", u"my", u"our", u"their", u"let's", u"if"};
    return set;
}

const WordSet& clauseOpenerWords()
{
    static const WordSet set{u"if", u"because", u"when", u"while", u"although", u"though", u"unless", u"until",
        u"whether", u"after", u"before"};
    return set;
}

const WordSet& streetTypeWords()
{
    static const WordSet set{u"street", u"drive", u"place", u"avenue", u"road", u"lane", u"boulevard", u"court",
        u"circle", u"terrace", u"trail", u"parkway", u"highway", u"loop", u"plaza", u"alley", u"way"};
    return set;
}

const WordSet& personalPronounWords()
{
    static const WordSet set{u"i", u"we", u"you", u"he", u"she", u"it", u"they", u"my", u"our", u"your", u"his",
        u"her", u"their", u"its"};
    return set;
}

bool isHouseNumber(std::u16string_view word)
{
    // One trailing letter is removed, so "221B" is measured as "221". "12" is too short, and
    // "123BC" fails because "123B" still holds a letter.
    if (!word.empty() && text::isLetter(text::codePointBefore(word, word.size())))
        word = word.substr(0, text::previousCodePointIndex(word, word.size()));
    const std::size_t length = text::graphemeCount(word);
    return length >= 3 && length <= 6 && text::allCodePoints(word, [](char32_t c) { return text::isNumber(c); });
}

bool isStreetNameWord(std::u16string_view token)
{
    if (!startsWithUppercaseLetter(token) || !text::isLetter(firstCodePoint(token)))
        return false;
    const std::u16string bare = DeterministicFormat::bareForm(token);
    if (bare.empty() || personalPronounWords().contains(text::lowercased(bare)))
        return false;
    return text::allCodePoints(bare, [](char32_t c) { return text::isLetter(c) || c == U'-'; });
}

bool isPlaceAfterComma(Index index, const Tokens& tokens)
{
    if (!endsWith(tokenAt(index, tokens), u",") || index + 1 >= tokenCount(tokens) || isBreakAt(index + 1, tokens))
        return false;
    const std::u16string_view next = tokenAt(index + 1, tokens);
    const std::u16string bare = DeterministicFormat::bareForm(next);
    if (text::graphemeCount(bare) == 5 && text::allCodePoints(bare, [](char32_t c) { return text::isNumber(c); }))
        return true; // a ZIP code
    const char32_t first = firstCodePoint(next);
    if (!text::isLetter(first))
        return false;
    return text::isUppercase(first) && !personalPronounWords().contains(text::lowercased(bare));
}

bool endsAddressLine(Index index, const Tokens& tokens)
{
    const bool isLast = index == tokenCount(tokens) - 1;
    if (endsWith(tokenAt(index, tokens), u","))
        return isLast || isPlaceAfterComma(index, tokens);
    // The last-token test must come first: index + 1 is read only when that token exists.
    return isLast || isBreakAt(index + 1, tokens);
}

bool startsStreetName(Index k, const Tokens& tokens)
{
    const Index count = tokenCount(tokens);
    if (k < 0 || k >= count)
        return false;
    int nameWords = 0;
    for (Index p = k;;) {
        const std::u16string_view token = tokenAt(p, tokens);
        if (isBreak(token))
            return false;
        if (streetTypeWords().contains(DeterministicFormat::wordForm(token))) {
            if (!startsWithUppercaseLetter(token))
                return false;
            // The first street type met decides. With no name before it, as in "Way, Denver", a
            // place must follow the comma, because a lone "Way" or "Court" may just open a
            // sentence.
            return nameWords == 0 ? isPlaceAfterComma(p, tokens) : endsAddressLine(p, tokens);
        }
        if (!isStreetNameWord(token))
            return false;
        ++p;
        // nameWords is raised after this check, so four name words may precede the type and a
        // fifth ends the search.
        if (p >= count || nameWords == 4)
            return false;
        ++nameWords;
    }
}

bool hasLaterSentenceEnd(Index k, const Tokens& tokens)
{
    const Index stop = laterSentenceStop(k, tokens);
    if (stop >= tokenCount(tokens) || isBreakAt(stop, tokens))
        return false;
    for (Index p = stop + 1; p < tokenCount(tokens); ++p) {
        if (!isBreakAt(p, tokens))
            return true;
    }
    return false;
}

Tokens repairSentenceBoundaries(Tokens tokens)
{
    tokens = rejoinSplitDomains(std::move(tokens));
    // Rejoining may leave a single token, so the size is checked after it; with one token there is
    // no boundary to repair, but a dangling word may still end it.
    if (tokens.size() < 2)
        return dropFinalPeriodAfterDanglingWord(std::move(tokens));
    tokens = mergeIntroClauseSentences(std::move(tokens));
    // The loop takes its token count at construction, so it has to be built after the merge pass.
    BoundaryLoop(tokens).run();
    tokens = repairFalseSentenceBreaks(std::move(tokens));
    return dropFinalPeriodAfterDanglingWord(std::move(tokens));
}

} // namespace sayloft::SentenceRepair
