/*
 * Judges whether words that open with "if", "when" and the like already contain a main clause, so
 * that the caller knows if they can stand as a sentence. Punctuation is tried first; without a
 * clear answer the body is split into two parallel lists, one of word keys for set lookups and one
 * of raw tokens for their capitals, and searched for a command and then for a second subject.
 * Nothing is parsed: the tests compare a word with its neighbours, so the exclusions must run
 * before the accepting tests. Both lists must share the same indexes.
 */
#include "rules/repair/SentenceRepairClauses.h"

#include <algorithm>

namespace sayloft::SentenceRepair {
namespace {

// Holds each report verb again plus the causative and need-type verbs, so the command look-back
// recognises them whatever report set the caller passes in.
const WordSet& complementVerbWords()
{
    // The report verbs, then the verbs that take a clause or a bare verb as their complement.
    static const WordSet set{u"think", u"thinks", u"thought", u"know", u"knows", u"knew", u"believe", u"believes",
        u"believed", u"hope", u"hopes", u"hoped", u"say", u"says", u"said", u"hear", u"hears", u"heard", u"see",
        u"sees", u"saw", u"tell", u"tells", u"told", u"ask", u"asks", u"asked", u"decide", u"decides",
        u"decided", u"realize", u"realizes", u"realized", u"remember", u"remembers", u"remembered", u"help",
        u"helps", u"helped", u"let", u"lets", u"make", u"makes", u"made", u"get", u"gets", u"got", u"want",
        u"wants", u"wanted", u"need", u"needs", u"needed", u"allow", u"allows", u"allowed", u"require",
        u"requires", u"required", u"force", u"forces", u"forced", u"expect", u"expects", u"expected", u"use",
        u"uses", u"used", u"using"};
    return set;
}

const WordSet& causativeVerbWords()
{
    static const WordSet set = WordSet{u"let", u"lets", u"make", u"makes", u"help", u"helps"};
    return set;
}

const WordSet& frequencyAdverbWords()
{
    static const WordSet set = WordSet{u"ever", u"never", u"just", u"only", u"even", u"always", u"often",
        u"sometimes", u"still", u"already", u"also"};
    return set;
}

const WordSet& futureContractionWords()
{
    static const WordSet set = WordSet{u"gonna", u"wanna", u"gotta"};
    return set;
}

const WordSet& objectPronounWords()
{
    static const WordSet set = WordSet{u"me", u"us", u"him", u"her", u"them"};
    return set;
}

const WordSet& personalSubjectWords()
{
    static const WordSet set = WordSet{u"i", u"we", u"they", u"he", u"she"};
    return set;
}

const WordSet& pointingSubjectWords()
{
    static const WordSet set = WordSet{u"you", u"it", u"that", u"this", u"there"};
    return set;
}

const WordSet& countingWords()
{
    static const WordSet set
        = WordSet{u"all", u"both", u"several", u"many", u"few", u"two", u"three", u"four", u"five"};
    return set;
}

const WordSet& comparisonWords()
{
    static const WordSet set = WordSet{u"of", u"than", u"as", u"like"};
    return set;
}

const WordSet& comparisonWordsWithTo()
{
    static const WordSet set = WordSet{u"of", u"to", u"than", u"as", u"like"};
    return set;
}

// Counted only when the part before the apostrophe is a subject pronoun, so "it's" qualifies and
// "Maria's" does not.
constexpr std::u16string_view subjectContractionEndings[] = {u"'ll", u"'d", u"'re", u"'ve", u"'m", u"'s"};

// The part of a word before its first apostrophe ("we'll" gives "we").
std::u16string_view beforeApostrophe(std::u16string_view word)
{
    return word.substr(0, std::min(word.find(u'\''), word.size()));
}

bool isNegated(std::u16string_view word)
{
    return endsWith(word, u"n't");
}

// A word that shows a finite verb before a command (step 6 of the command test); future
// contractions are tested apart, since they need a word between them and the command.
bool showsFiniteVerb(Index k, const Words& words)
{
    // k must be at least 1, since the word before it is read too.
    const std::u16string& word = wordAt(k, words);
    const std::u16string& before = wordAt(k - 1, words);
    if (auxiliaryVerbWords().contains(word) || isNegated(word))
        return true;
    // After these words a past form describes a noun: "the printed page" shows no verb, "the
    // printer jammed" does.
    const bool beforeIsModifier = determinerWords().contains(before) || prepositionWords().contains(before)
        || quantifierLinkWords().contains(before) || adjectiveWords().contains(before);
    if (!beforeIsModifier && !endsWith(word, u"ly") && (endsWith(word, u"ed") || irregularPastWords().contains(word)))
        return true;
    if (imperativeVerbWords().contains(word) && subjectPronounWords().contains(beforeApostrophe(before)))
        return true;
    // A longer word in "s" is read as a third-person verb, as "rains" in "it rains", unless a
    // determiner or number before it suggests a plural: "three files".
    if (word.size() > 3 && endsWith(word, u"s") && !determinerWords().contains(before) && !countingWords().contains(before)
        && !adjectiveWords().contains(word) && !prepositionWords().contains(word)
        && !quantifierLinkWords().contains(word))
        return true;
    return false;
}

} // namespace

const WordSet& clauseLinkWords()
{
    // The subordinators, then the conjunctions and question words.
    static const WordSet set{u"as", u"when", u"if", u"because", u"since", u"while", u"whenever", u"once",
        u"where", u"after", u"before", u"until", u"unless", u"though", u"although", u"that", u"which", u"who",
        u"and", u"or", u"nor", u"whether", u"what", u"how", u"why", u"whom", u"whose"};
    return set;
}

const WordSet& reportVerbWords()
{
    static const WordSet set = WordSet{u"think", u"thinks", u"thought", u"know", u"knows", u"knew",
        u"believe", u"believes", u"believed", u"hope", u"hopes", u"hoped", u"say", u"says", u"said", u"hear",
        u"hears", u"heard", u"see", u"sees", u"saw", u"tell", u"tells", u"told", u"ask", u"asks", u"asked",
        u"decide", u"decides", u"decided", u"realize", u"realizes", u"realized", u"remember", u"remembers",
        u"remembered"};
    return set;
}

bool isCompleteConditionalSentence(Index p, const Tokens& tokens)
{
    const Index count = tokenCount(tokens);
    if (p >= count - 1)
        return hasMainClauseAfterCondition(p, tokens);
    bool sawComma = false;
    Index afterComma = 0;
    for (Index k = std::max<Index>(p + 1, 0); k < count; ++k) {
        const std::u16string_view token = tokenAt(k, tokens);
        if (isBreak(token))
            break;
        const char16_t last = lastUnit(token);
        if (last == u'?' || last == u'!')
            return true;
        // The token with the comma is not counted. "If it rains, we stay." counts "we" and "stay."
        // and is complete; "If so, yes." counts one and goes on to the clause search.
        if (sawComma)
            ++afterComma;
        else if (last == u',')
            sawComma = true;
        if (last == u'.')
            break;
    }
    if (sawComma && afterComma >= 2)
        return true;
    return hasMainClauseAfterCondition(p, tokens);
}

bool hasMainClauseAfterCondition(Index p, const Tokens& tokens)
{
    if (p < 0 || !conditionOpenerWords().contains(keyAt(p, tokens)))
        return false;
    const Index count = tokenCount(tokens);
    Index end = p + 1;
    while (end < count) {
        const std::u16string_view token = tokenAt(end, tokens);
        if (isBreak(token))
            break;
        ++end;
        if (endsWithSentenceMark(token))
            break;
    }
    // The opener and at least three more tokens are needed: "If it rains." has three in all and is
    // refused. It also keeps index 2 of the body valid.
    if (end - p < 4)
        return false;

    Words words;
    Words bodyTokens;
    for (Index k = p + 1; k < end; ++k) {
        words.push_back(keyAt(k, tokens));
        bodyTokens.emplace_back(tokenAt(k, tokens));
    }
    if (hasImperativeAfterClause(words, bodyTokens, clauseLinkWords(), reportVerbWords()))
        return true;

    const Index n = static_cast<Index>(words.size());
    // Index 0 is normally the condition's own subject and 1 its verb, so a second subject is
    // sought from 2. In "If it rains we will stay in" the body has "we" at 2, which settles it.
    for (Index i = 2; i < n; ++i) {
        const std::u16string& w = wordAt(i, words);
        const std::u16string& v = wordAt(i - 1, words);
        // The word before claims this one: after "than", "because" or "know", a pronoun is its
        // object or opens a dependent clause.
        if (prepositionWords().contains(v) || comparisonWordsWithTo().contains(v) || clauseLinkWords().contains(v)
            || reportVerbWords().contains(v))
            continue;
        if (imperativeVerbWords().contains(v) && determinerWords().contains(w) && i + 1 < n) {
            const std::u16string& next = wordAt(i + 1, words);
            // A determiner after a command word normally starts its object, unless an auxiliary
            // follows directly, which makes the determiner itself a subject.
            if (!auxiliaryVerbWords().contains(next) && !isNegated(next))
                continue; // "send the file"
        }
        if (objectPronounWords().contains(v) && reportVerbWords().contains(wordAt(i - 2, words)))
            continue; // "told me we"
        if (w == u"that" && isRelativeThat(i, words))
            continue;
        // A contraction brings its own verb, so it is enough even as the last word; the other
        // subjects need a word after them.
        if (subjectPronounWords().contains(beforeApostrophe(w))) {
            for (const std::u16string_view ending : subjectContractionEndings) {
                if (endsWith(w, ending))
                    return true; // "we'll", "it's"
            }
        }
        if (i == n - 1)
            continue;
        if (personalSubjectWords().contains(w))
            return true;
        // These can also be objects, so a verb must follow: "call you" proves nothing, "you don't"
        // does.
        if (pointingSubjectWords().contains(w)) {
            const std::u16string& x = wordAt(i + 1, words);
            if (auxiliaryVerbWords().contains(x) || isNegated(x) || imperativeVerbWords().contains(x))
                return true;
            if (finiteClauseWords().contains(x) && !subjectPronounWords().contains(x))
                return true;
            if (isPastTenseVerb(i + 1, words))
                return true;
        }
        const bool isDeterminer = determinerWords().contains(w);
        if (isDeterminer || startsWithUppercaseLetter(DeterministicFormat::bareForm(wordAt(i, bodyTokens)))) {
            // "the office is", "Maria can't": a noun and then a verb.
            const Index from = isDeterminer ? i + 2 : i + 1;
            // A determiner is followed by its noun, so the search starts one word later than for a
            // name. With "the office is" at 2, 3 and 4 it starts at 4 and finds "is"; it covers
            // three words at most and stops at a preposition or link.
            for (Index m = from; m < std::min(from + 3, n); ++m) {
                const std::u16string& after = wordAt(m, words);
                if (prepositionWords().contains(after) || clauseLinkWords().contains(after))
                    break;
                if (auxiliaryVerbWords().contains(after) || isNegated(after))
                    return true;
            }
        }
    }
    return false;
}

bool hasImperativeAfterClause(const Words& bodyWords, const Words& bodyTokens, const WordSet& linkWords,
    const WordSet& reportVerbs)
{
    const Words& words = bodyWords;
    const Index n = static_cast<Index>(words.size());
    // A command needs two words before it and one after, hence the loop bounds below and this
    // minimum of four.
    if (n < 4)
        return false;
    const auto isLookBackVerb = [&](const std::u16string& word) {
        return reportVerbs.contains(word) || complementVerbWords().contains(word);
    };
    const auto isAdverb = [](const std::u16string& word) {
        return endsWith(word, u"ly") || frequencyAdverbWords().contains(word);
    };

    // Whether a finite verb stands before a command depends only on the words before it, so
    // the first such word is found once rather than rescanned for every command.
    Index firstFinite = n;
    // n stands for not found. Both comparisons further down then fail, since i never exceeds n -
    // 2.
    Index firstFuture = n;
    for (Index k = 1; k < n; ++k) {
        if (firstFinite == n && showsFiniteVerb(k, words))
            firstFinite = k;
        if (firstFuture == n && futureContractionWords().contains(wordAt(k, words)))
            firstFuture = k;
    }

    // In "the printer jammed call the help desk" the finite verb is at 2 and "call" at 3 follows
    // it directly, so the result is true.
    for (Index i = 2; i <= n - 2; ++i) {
        const std::u16string& verb = wordAt(i, words);
        if (!imperativeVerbWords().contains(verb) && verb != u"go")
            continue;
        // A capitalised word is a name, not a command.
        if (!startsWithLowercaseLetter(DeterministicFormat::bareForm(wordAt(i, bodyTokens))))
            continue;

        // Up to three adverbs are stepped over, but never index 0, so j stays at 0 or higher.
        const Index lowest = std::max<Index>(i - 3, 1);
        Index j = i - 1;
        while (j >= lowest && isAdverb(wordAt(j, words)))
            --j;
        const std::u16string& before = wordAt(j, words);
        // After these words the verb is no command: "can call", "to call", "we call" and "the
        // call" all belong to the clause already running.
        if (auxiliaryVerbWords().contains(before) || isNegated(before) || before == u"to"
            || futureContractionWords().contains(before) || linkWords.contains(before) || isLookBackVerb(before)
            || subjectPronounWords().contains(before) || objectPronounWords().contains(before)
            || prepositionWords().contains(before) || comparisonWords().contains(before)
            || determinerWords().contains(before))
            continue;
        if (adjectiveWords().contains(before)) {
            Index front = j - 1;
            if (adjectiveWords().contains(wordAt(front, words)))
                --front;
            const std::u16string& frontWord = wordAt(front, words);
            if (determinerWords().contains(frontWord) || prepositionWords().contains(frontWord)
                || comparisonWordsWithTo().contains(frontWord))
                continue; // "the next call"
        }
        bool isComplement = false;
        // Looks for let, make or help in the three words before j. If what lies between it and the
        // command is a plain phrase, the verb completes the causative and gives no order.
        for (Index m = std::max<Index>(j - 3, 0); m < j && !isComplement; ++m) {
            if (!causativeVerbWords().contains(wordAt(m, words)))
                continue;
            Words object;
            for (Index t = m + 1; t < i; ++t)
                object.emplace_back(DeterministicFormat::bareForm(wordAt(t, bodyTokens)));
            isComplement = isPhraseList(object); // "let the driver send it"
        }
        if (isComplement)
            continue;
        // The finite verb may touch the command, but "gonna" needs its own verb in between: in
        // "gonna leave call me" the word "leave" belongs to "gonna" and "call" is the command.
        if (firstFinite <= i - 1 || firstFuture + 1 < i)
            return true;
    }
    return false;
}

bool isRelativeThat(Index i, const Words& bodyWords)
{
    const Words& words = bodyWords;
    if (i <= 0 || i >= static_cast<Index>(words.size()))
        return false;
    Index determiner = -1;
    for (Index k = i - 1; k >= std::max<Index>(i - 5, 0); --k) {
        if (determinerWords().contains(wordAt(k, words))) {
            determiner = k;
            break;
        }
    }
    // A noun must stand between the determiner and "that".
    if (determiner < 0 || determiner == i - 1)
        return false;
    // A verb in between means "that" follows a statement, not a noun. Past forms are tested only
    // from the second word on, as the first may be an adjective: "the attached file that".
    for (Index m = determiner + 1; m < i; ++m) {
        const std::u16string& word = wordAt(m, words);
        if (auxiliaryVerbWords().contains(word) || isNegated(word) || finiteClauseWords().contains(word))
            return false;
        if (m >= determiner + 2) {
            const std::u16string& before = wordAt(m - 1, words);
            const bool beforeIsModifier = determinerWords().contains(before) || prepositionWords().contains(before)
                || quantifierLinkWords().contains(before) || adjectiveWords().contains(before)
                || endsWith(before, u"ly");
            if (!beforeIsModifier && (endsWith(word, u"ed") || irregularPastWords().contains(word)))
                return false;
        }
    }
    if (determiner == i - 2)
        return true;
    // A longer phrase ending in "s" may hide a verb, as in "the office needs that", so it counts
    // as a noun only when a listed adjective stands before its last word.
    if (!endsWith(wordAt(i - 1, words), u"s"))
        return true;
    return orderAdjectiveWords().contains(wordAt(i - 2, words)); // "the new reports that"
}

} // namespace sayloft::SentenceRepair
