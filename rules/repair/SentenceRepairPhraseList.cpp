/*
 * Decides whether a run of words can be read as noun phrases strung together, by cutting it at
 * prepositions and conjunctions and testing each piece between them. Two lists of equal length go
 * through the main loop: the words in transcript case, needed to see capitals, and their folded
 * forms, needed for word-set lookups, so an index must mean the same word in both. A piece passes
 * as a number, quantity, clock time, domain name, proper name or short noun phrase. The first
 * piece that fails rejects the whole run. The word sets are built on first use and then only read.
 */
#include "rules/repair/SentenceRepairPhraseList.h"

#include "rules/repair/SentenceRepairHelpers.h"
#include "rules/repair/SentenceRepairWordClasses.h"
#include "text/Text.h"

namespace sayloft::SentenceRepair {
namespace {

// Each of these words ends the piece before it in isPhraseList and is itself never tested as part
// of a phrase.
const WordSet& phraseConnectorWords()
{
    // The prepositions, then the linking words.
    static const WordSet set{u"at", u"in", u"on", u"for", u"with", u"from", u"into", u"onto", u"about", u"by",
        u"near", u"inside", u"outside", u"under", u"over", u"across", u"around", u"through", u"throughout",
        u"during", u"without", u"within", u"between", u"behind", u"toward", u"towards", u"via", u"per",
        u"regarding", u"including", u"except", u"beyond", u"among", u"along", u"against", u"upon", u"above",
        u"below", u"beside", u"of", u"to", u"than", u"as", u"like"};
    return set;
}

const WordSet& conjunctionWords()
{
    static const WordSet set = WordSet{u"and", u"or", u"nor", u"&"};
    return set;
}

// Used in two ways: alone before "of" such a word is a finished piece ("two of the files");
// elsewhere it takes the place of a determiner and needs a noun after it.
const WordSet& quantityWords()
{
    static const WordSet set = WordSet{u"one", u"two", u"three", u"four", u"five", u"six", u"seven",
        u"eight", u"nine", u"ten", u"all", u"both", u"half", u"several", u"many", u"few"};
    return set;
}

// Dropped only from the end of a piece: "noon maybe" is judged as "noon", while a hedge at the
// front stays and is judged with the rest.
const WordSet& hedgeWords()
{
    static const WordSet set = WordSet{u"maybe", u"perhaps", u"specifically", u"particularly",
        u"especially", u"mainly", u"mostly", u"only", u"instead", u"though", u"probably", u"certainly",
        u"exactly", u"approximately", u"roughly"};
    return set;
}

// Skipped only as the very first word of the run, so "instead of the office" is judged from "of"
// onwards.
const WordSet& listOpenerWords()
{
    static const WordSet set = WordSet{u"instead", u"rather"};
    return set;
}

// Complete on their own only right before "of", as in "some of the files".
const WordSet& partitiveHeadWords()
{
    static const WordSet set = WordSet{u"some", u"any", u"none", u"each", u"most"};
    return set;
}

const WordSet& gerundAdverbWords()
{
    static const WordSet set
        = WordSet{u"ever", u"never", u"just", u"only", u"even", u"always", u"often"};
    return set;
}

const WordSet& clockNumberWords()
{
    static const WordSet set = WordSet{u"one", u"two", u"three", u"four", u"five", u"six", u"seven",
        u"eight", u"nine", u"ten", u"eleven", u"twelve"};
    return set;
}

// The dotted forms have no last full stop because callers trim the punctuation around a word,
// which turns "a.m." into "a.m".
const WordSet& clockSuffixWords()
{
    static const WordSet set = WordSet{u"am", u"pm", u"a.m", u"p.m"};
    return set;
}

const WordSet& timeZoneWords()
{
    static const WordSet set = WordSet{u"local", u"standard", u"daylight", u"summer", u"central",
        u"eastern", u"western", u"pacific", u"mountain", u"universal", u"coordinated", u"greenwich", u"gmt",
        u"utc"};
    return set;
}

bool isGerundAdverb(std::u16string_view word)
{
    return endsWith(word, u"ly") || gerundAdverbWords().contains(word);
}

// A digit or apostrophe makes this false. Both callers first require two characters, so that a
// lone capital such as "A" does not count as an acronym.
bool isAllUppercase(std::u16string_view word)
{
    return text::allCodePoints(word, [](char32_t c) { return text::isUppercase(c); });
}

bool containsLowercase(std::u16string_view word)
{
    return !text::allCodePoints(word, [](char32_t c) { return !text::isLowercase(c); });
}

// Copies the half-open range from…to; the caller must keep from <= to <= size.
Words slice(const Words& words, std::size_t from, std::size_t to)
{
    return Words(words.begin() + static_cast<std::ptrdiff_t>(from), words.begin() + static_cast<std::ptrdiff_t>(to));
}

} // namespace

std::u16string foldedPhraseWord(std::u16string_view word)
{
    std::u16string folded(word);
    // Going unit by unit is enough, since U+2019 takes one UTF-16 unit and can't be half of a
    // surrogate pair.
    for (char16_t& unit : folded) {
        if (unit == u'\u2019')
            unit = u'\'';
    }
    return text::lowercased(folded);
}

// Gives one folded word for each input word, in the same order; isPhraseList depends on this to
// use one index for both lists.
Words foldedPhraseWords(const Words& words)
{
    Words folded;
    folded.reserve(words.size());
    for (const std::u16string& word : words)
        folded.push_back(foldedPhraseWord(word));
    return folded;
}

std::optional<std::size_t> gerundAfterPrepositionIndex(const Words& lowercasedWords)
{
    const Words& words = lowercasedWords;
    if (words.size() < 2 || (words[0] != u"by" && words[0] != u"without"))
        return std::nullopt;
    std::size_t index = 1;
    // Adverbs are skipped at indexes 1 to 3 only, so the -ing word is found at index 4 at the
    // latest.
    while (index < words.size() && index <= 3 && isGerundAdverb(words[index]))
        ++index;
    if (index >= words.size())
        return std::nullopt;
    const std::u16string& word = words[index];
    // The five-character minimum keeps short nouns such as "king" and "ring" from passing as
    // verbs.
    if (text::graphemeCount(word) >= 5 && endsWith(word, u"ing"))
        return index;
    return std::nullopt;
}

bool isSpokenClockTime(const Words& lowercasedWords)
{
    const Words& words = lowercasedWords;
    if (words.size() < 2)
        return false;
    if (!startsWithNumber(words[0]) && !clockNumberWords().contains(words[0]))
        return false;
    if (!clockSuffixWords().contains(words[1]))
        return false;
    // The number and suffix alone are enough; longer input must end in "time".
    if (words.size() == 2)
        return true;
    if (words.size() > 5 || words.back() != u"time")
        return false;
    // Checks only the words between the suffix and the final "time". For "five pm pacific time"
    // that is "pacific" alone; for "9 am time" the loop has nothing to check and the result is
    // true. The limit of five words leaves room for two zone words.
    for (std::size_t k = 2; k + 1 < words.size(); ++k) {
        if (!timeZoneWords().contains(words[k]))
            return false;
    }
    return true;
}

bool isSpokenDomainName(const Words& lowercasedWords)
{
    const Words& words = lowercasedWords;
    // One or two words may stand before "dot" and its ending, as in "my site dot io".
    if (words.size() != 3 && words.size() != 4)
        return false;
    if (words[words.size() - 2] != u"dot")
        return false;
    const std::u16string& ending = words.back();
    const std::size_t length = text::graphemeCount(ending);
    if (length < 2 || length > 24 || !text::allCodePoints(ending, [](char32_t c) { return text::isLetter(c); }))
        return false;
    // Stops before "dot" and the ending, which are already checked, so only the words of the name
    // must be letters, numbers or hyphens.
    for (std::size_t k = 0; k + 2 < words.size(); ++k) {
        if (words[k].empty())
            return false;
        if (!text::allCodePoints(words[k], [](char32_t c) { return text::isLetter(c) || text::isNumber(c) || c == U'-'; }))
            return false;
    }
    return true;
}

bool isProperNamePhrase(const Words& words)
{
    const std::size_t n = words.size();
    if (n < 2 || n > 4 || !startsWithUppercaseLetter(words[0]))
        return false;
    // A lower-case middle word may be a verb, which would make this a clause. "Sam likes Anna"
    // fails because "likes" ends in "s", while "Bank of America" goes on.
    if (n == 3 && startsWithLowercaseLetter(words[1])) {
        const Words lower = foldedPhraseWords(words);
        if (endsWith(lower[1], u"s") || imperativeVerbWords().contains(lower[1]) || isPastTenseVerb(1, lower))
            return false;
    }
    // With the first three words capitalised, no lower-case link word is left for the last loop to
    // find, so a four-word name passes only when it ends in a number.
    if (n == 4) {
        for (std::size_t k = 0; k < 3; ++k) {
            if (!startsWithUppercaseLetter(words[k]))
                return false;
        }
    }
    if (startsWithNumber(words.back()))
        return true;
    // A two-word name without a number ends here as false, so "New York" gets its name evidence
    // from the all-capitalised test in isPhraseList instead.
    if (n < 3 || !startsWithUppercaseLetter(words.back()))
        return false;
    for (std::size_t k = 1; k + 1 < n; ++k) {
        if (startsWithLowercaseLetter(words[k]))
            return true;
    }
    return false;
}

bool isNameOrGerundTriple(const Words& words)
{
    if (words.size() != 3)
        return false;
    // Requiring a lower-case letter in the first word keeps text typed all in capitals from
    // counting as a name or an acronym.
    if (containsLowercase(words[0])) {
        if (startsWithUppercaseLetter(words[0]) && startsWithUppercaseLetter(words[1]))
            return true;
        if (text::graphemeCount(words[1]) >= 2 && isAllUppercase(words[1]))
            return true;
    }
    return endsWith(foldedPhraseWord(words[1]), u"ing") && !endsWith(foldedPhraseWord(words[2]), u"s");
}

// Index s is where the current piece starts and j looks for its end. In "at the office on Monday",
// "at" closes an empty piece and s becomes 1; "on" at 3 closes "the office", which passes with the
// one-word head "office"; the end of the list closes "Monday". Each path that accepts a piece must
// set s to j + 1, or the next piece would include the old one.
bool isPhraseList(const Words& wordsIn)
{
    if (wordsIn.empty())
        return true;
    Words words = wordsIn;
    Words lower = foldedPhraseWords(words);
    // "without telling anyone" is read as "without anyone".
    if (const std::optional<std::size_t> gerund = gerundAfterPrepositionIndex(lower)) {
        // The same range leaves both lists, so they stay aligned. Index 0 is kept, and a run that
        // ends at the -ing word shrinks to the preposition alone, which passes.
        words.erase(words.begin() + 1, words.begin() + static_cast<std::ptrdiff_t>(*gerund) + 1);
        lower.erase(lower.begin() + 1, lower.begin() + static_cast<std::ptrdiff_t>(*gerund) + 1);
    }
    const std::size_t n = words.size();
    const bool startsWithPreposition = phraseConnectorWords().contains(lower[0]) || listOpenerWords().contains(lower[0]);
    const std::size_t startIndex = listOpenerWords().contains(lower[0]) ? 1 : 0;

    std::size_t s = startIndex;
    // The pass at j == n closes the last piece. The test for j == n comes first, so lower[n] is
    // never read.
    for (std::size_t j = startIndex; j <= n; ++j) {
        const bool closes = j == n || phraseConnectorWords().contains(lower[j]) || conjunctionWords().contains(lower[j]);
        if (!closes)
            continue;
        // Neighbouring connectors, as in "from inside", leave an empty piece, which is skipped
        // rather than rejected.
        if (j <= s) {
            s = j + 1;
            continue;
        }
        std::size_t e = j;
        while (e > s && hedgeWords().contains(lower[e - 1]))
            --e;
        if (e == s)
            return false;

        // Read from j, not e, since trimmed hedges may lie between the two. It is empty at the end
        // of the run, so the "of" test fails there.
        const std::u16string closer = j < n ? lower[j] : std::u16string();
        if (e - s == 1
            && (startsWithNumber(words[s])
                || ((quantityWords().contains(lower[s]) || partitiveHeadWords().contains(lower[s])) && closer == u"of"))) {
            s = j + 1;
            continue;
        }
        const Words segmentLower = slice(lower, s, e);
        // Clock times and domain names compare folded words, but the name test needs the capitals
        // and so gets the transcript words.
        if (isSpokenClockTime(segmentLower) || isSpokenDomainName(segmentLower) || isProperNamePhrase(slice(words, s, e))) {
            s = j + 1;
            continue;
        }

        // A noun phrase: optional determiner, order adjectives, then the head.
        const bool hasDeterminer = determinerWords().contains(lower[s]) || lower[s] == u"her"
            || quantityWords().contains(lower[s]) || startsWithNumber(words[s]);
        std::size_t k = s;
        if (hasDeterminer)
            k = s + 1;
        else if (lower[s] == u"coming" && s >= 2 && lower[s - 2] == u"up" && lower[s - 1] == u"and")
            k = s + 1;
        while (k < e && orderAdjectiveWords().contains(lower[k]))
            ++k;
        // Steps over a participle after a determiner, as in "the revised budget", but only while a
        // word remains to be the head.
        if (hasDeterminer && k + 2 <= e && endsWith(lower[k], u"ed"))
            ++k;
        // Steps over the adverb only. "the newly updated plan" is left with "updated plan", which
        // the two-word rules below accept for its "ed" word.
        if (k + 3 <= e && endsWith(lower[k], u"ly") && endsWith(lower[k + 1], u"ed"))
            ++k;
        // No noun is left: "at the" fails here, and so does a lone "two" that is not followed by
        // "of".
        if (k >= e)
            return false;
        const std::size_t rest = e - k;
        const Words head = slice(words, k, e);
        const bool headIsProperName = isProperNamePhrase(head);
        const bool headIsTriple = hasDeterminer && isNameOrGerundTriple(head);
        bool allCapitalised = true;
        for (const std::u16string& word : head)
            allCapitalised = allCapitalised && startsWithUppercaseLetter(word);
        const bool nameEvidence = allCapitalised || headIsProperName || headIsTriple;
        // A first piece with no preposition before it could be the start of a clause, so its
        // two-word heads need stronger evidence than later ones.
        const bool firstInList = s == 0 && !startsWithPreposition;
        const bool afterEnclosure = (lower[0] == u"inside" || lower[0] == u"outside") && s == 1;
        // This is the first word left after the modifiers were skipped, not the noun at the end of
        // the phrase.
        const std::u16string& headWord = lower[k];

        bool accepted = false;
        if (rest == 1) {
            accepted = true;
        } else if (rest == 2) {
            if (adjectiveWords().contains(headWord))
                accepted = !(firstInList && !nameEvidence && !hasDeterminer);
            else if (firstInList)
                accepted = nameEvidence || (hasDeterminer && endsWith(headWord, u"ed"));
            else if (afterEnclosure)
                accepted = nameEvidence || endsWith(headWord, u"ed");
            else
                accepted = true;
        } else {
            // Three or more words pass only with name evidence: "at the sales team meeting" fails,
            // "at New York City" passes.
            accepted = nameEvidence;
        }
        if (!accepted)
            return false;

        // A capital in the middle of lower-case words marks a new sentence, not a phrase.
        if (rest >= 2) {
            for (std::size_t m = k + 1; m < e; ++m) {
                // "at noon Sam" got past the length rules, but "Sam" follows lower-case "noon" and
                // so rejects the run. A capital after another capitalised word is fine.
                if (!startsWithUppercaseLetter(words[m]))
                    continue;
                const bool allowed = headIsProperName
                    || (headIsTriple && text::graphemeCount(words[m]) >= 2 && isAllUppercase(words[m]));
                if (!allowed && startsWithLowercaseLetter(words[m - 1]))
                    return false;
            }
        }
        s = j + 1;
    }
    // A run made only of connectors also gets here, because its empty pieces were all skipped.
    return true;
}

} // namespace sayloft::SentenceRepair
