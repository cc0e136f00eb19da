/*
 * Decides whether the words after a period are a bare phrase that can join the sentence before.
 * Both fragment tests let collectPhrase gather the words as two lists of equal length, keys and
 * raw forms, so one index fits both. They look for clause signs in the keys and then leave the
 * final answer to isPhraseList, which gets the raw forms because their case is kept.
 */
#include "rules/repair/SentenceRepairFragments.h"

#include "rules/punctuation/SpokenPunctuation.h"

#include <optional>

namespace sayloft::SentenceRepair {
namespace {

const WordSet& objectPronounWords()
{
    static const WordSet set = WordSet{u"me", u"him", u"us", u"them"};
    return set;
}

struct Phrase {
    Words keys; // word keys
    Words raw;  // tokens trimmed of non-alphanumerics, case kept
};

// The phrase from i to its period, or nothing when a break, a spoken break, an empty key, a
// clause mark or more than maxWords words come first.
std::optional<Phrase> collectPhrase(Index i, const Tokens& tokens, std::size_t maxWords)
{
    // A list that ends before any period still gives its words, and a start at the end of the list
    // gives an empty phrase, so callers must check the size.
    Phrase phrase;
    const Index count = tokenCount(tokens);
    for (Index k = i; k < count; ++k) {
        const std::u16string_view token = tokenAt(k, tokens);
        if (isBreak(token) || SpokenPunctuation::breakMarker(k, tokens))
            return std::nullopt;
        std::u16string key = normalizedWord(token);
        if (key.empty())
            return std::nullopt;
        phrase.keys.push_back(std::move(key));
        phrase.raw.emplace_back(DeterministicFormat::bareForm(token));
        if (phrase.keys.size() > maxWords)
            return std::nullopt;
        // An ellipsis typed as periods must be caught here, or its last "." would pass as the end
        // of the phrase below.
        const char16_t last = lastUnit(token);
        if (last == u'?' || last == u'!' || last == u'\u2026' || endsWith(token, u".."))
            return std::nullopt;
        if (last == u'.')
            break;
        if (last == u',' || last == u';' || last == u':')
            return std::nullopt;
    }
    return phrase;
}

std::u16string joinedWithBlanks(const Words& words)
{
    std::u16string joined;
    for (const std::u16string& word : words) {
        if (!joined.empty())
            joined += u' ';
        joined += word;
    }
    return joined;
}

// Only whole-word prefixes count: "in fact we should go" matches at "in fact", while "in
// factories" does not. The full text is looked up first because the loop stops at the last blank.
bool beginsWithStandalonePhrase(const Words& keys)
{
    const std::u16string joined = joinedWithBlanks(keys);
    if (standalonePhrases().contains(joined))
        return true;
    // Each prefix of whole words, shortest first.
    for (std::size_t blank = joined.find(u' '); blank != std::u16string::npos; blank = joined.find(u' ', blank + 1)) {
        if (standalonePhrases().contains(std::u16string_view(joined).substr(0, blank)))
            return true;
    }
    return false;
}

} // namespace

const WordSet& standalonePhrases()
{
    static const WordSet set = WordSet{u"on it", u"with pleasure", u"in fact", u"for example",
        u"for instance", u"in short", u"in general", u"in that case", u"in any case", u"on the other hand",
        u"at the same time", u"in conclusion", u"in summary", u"by all means", u"for the record", u"with love",
        u"with thanks", u"with gratitude", u"with appreciation", u"with best wishes", u"with kind regards",
        u"with warm regards", u"on second thought", u"with that said", u"in other words", u"by the way",
        u"in the meantime", u"on my way", u"on that note", u"with that in mind", u"in addition", u"for real"};
    return set;
}

// The word at i is not checked to be a preposition. Callers do that, which lets "instead of" and
// "rather than" use the same test.
bool isPrepositionalFragment(Index i, const Tokens& tokens)
{
    const std::optional<Phrase> phrase = collectPhrase(i, tokens, 8);
    if (!phrase || phrase->keys.size() < 2)
        return false;
    const Words& words = phrase->keys;
    if (beginsWithStandalonePhrase(words))
        return false;
    if ((words[0] == u"about" || words[0] == u"around") && startsWithNumber(words[1]))
        return false; // "About 5 minutes."

    const std::optional<std::size_t> gerund = gerundAfterPrepositionIndex(words);
    const Words afterFirst(words.begin() + 1, words.end());
    const bool clock = isSpokenClockTime(afterFirst);
    const Words rawAfterFirst(phrase->raw.begin() + 1, phrase->raw.end());
    bool name = true;
    for (const std::u16string& word : rawAfterFirst)
        name = name && startsWithUppercaseLetter(word);
    if (!name)
        name = isProperNamePhrase(rawAfterFirst);
    // -2 stands for no gerund: k - 1 is never below -1, so it matches no position.
    const Index gerundIndex = gerund ? static_cast<Index>(*gerund) : -2;

    for (Index k = 0; k < static_cast<Index>(words.size()); ++k) {
        const std::u16string& w = wordAt(k, words);
        const std::u16string& before = wordAt(k - 1, words);
        // A name may hold a word that looks like a past-tense verb. It is exempt from this test
        // alone; the ones below still apply.
        if (isPastTenseVerb(k, words) && !name)
            return false;
        if (finiteClauseWords().contains(w) && !(w == u"am" && clock))
            return false; // "At 9 am." passes
        if (endsWithContraction(w))
            return false;
        if (pronounWords().contains(w)) {
            if (k == 0)
                continue;
            if (!prepositionWords().contains(before) && gerundIndex != k - 1)
                return false; // "By telling you." passes
        }
        // A determiner right after the opener is fine ("In the kitchen."), so the test starts at
        // the third word. In "In summer the garden" the article follows a noun and hints at a new
        // subject.
        if (k >= 2 && determinerWords().contains(w) && !quantifierLinkWords().contains(before)
            && !prepositionWords().contains(before) && gerundIndex != k - 1)
            return false;
    }
    return isPhraseList(phrase->raw);
}

bool isFocusFragment(Index i, const Tokens& tokens)
{
    const std::optional<Phrase> phrase = collectPhrase(i, tokens, 14);
    if (!phrase || phrase->keys.size() < 2)
        return false;
    const Words& words = phrase->keys;
    const std::size_t n = words.size();
    std::size_t j = n;
    for (std::size_t k = 1; k < n; ++k) {
        if (subordinatorWords().contains(words[k])) {
            j = k;
            break;
        }
    }
    // A subordinator at j needs at least one word after it. Without one, j equals n and at most 7
    // words may follow the adverb: n = 8 passes, n = 9 fails.
    if (j < n ? n - j < 2 : n - 1 >= 8)
        return false;
    const Words core(words.begin() + 1, words.begin() + static_cast<std::ptrdiff_t>(j));
    if (hasClauseSignal(core))
        return false;
    return isPhraseList(Words(phrase->raw.begin() + 1, phrase->raw.begin() + static_cast<std::ptrdiff_t>(j)));
}

// Stricter than the loop in isPrepositionalFragment: names, clock times and gerunds get no
// exception. A pronoun or determiner in first place is no sign by itself, since isFocusFragment
// passes the words right after the adverb ("especially the apples"). An empty list gives false.
bool hasClauseSignal(const Words& words)
{
    for (Index k = 0; k < static_cast<Index>(words.size()); ++k) {
        const std::u16string& w = wordAt(k, words);
        const std::u16string& before = wordAt(k - 1, words);
        if (k > 0 && objectPronounWords().contains(w) && !prepositionWords().contains(before))
            return true;
        if (finiteClauseWords().contains(w) || isPastTenseVerb(k, words) || endsWithContraction(w))
            return true;
        if (pronounWords().contains(w)) {
            if (k > 0 && !prepositionWords().contains(before))
                return true;
            if (k == 0)
                continue;
        }
        if (k > 0 && determinerWords().contains(w) && !quantifierLinkWords().contains(before)
            && !prepositionWords().contains(before))
            return true;
    }
    return false;
}

} // namespace sayloft::SentenceRepair
