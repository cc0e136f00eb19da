/*
 * Decides whether the comma before a hesitation such as "um" should stay, judging by the words on
 * both sides. The main function skips the run of hesitations, then applies ordered tests to the
 * first word after it; later tests rely on the earlier ones having failed. The name scan and the
 * backward search for a question word come last, for a capitalised name after a preposition.
 * Tokens are only read, and a true result means the comma is kept.
 */
#include "rules/repair/HesitationComma.h"

#include "rules/fillers/SpokenFillerWords.h"
#include "text/Text.h"
#include "text/TokenTests.h"

namespace sayloft::DeterministicFormat {
namespace {

// The name-preceding words that are prepositions rather than determiners.
bool isNamePreposition(std::u16string_view word)
{
    static const WordSet prepositions{u"to", u"of", u"for", u"with", u"from", u"at", u"by", u"into", u"about"};
    return prepositions.contains(word);
}

} // namespace

const WordSet& hesitationWords()
{
    static const WordSet words{u"um", u"umm", u"ummm", u"uhm", u"uh", u"uhh", u"uhhh", u"erm", u"hmm", u"ahh", u"ahhh", u"mmm"};
    return words;
}

const WordSet& commaKeepingWords()
{
    static const WordSet words{
        u"it", u"you", u"me", u"us", u"them", u"him", u"her", u"so", u"can", u"what", u"why", u"how", u"when",
        u"where", u"who", u"which", u"honestly", u"obviously", u"basically", u"probably", u"maybe",
        u"definitely", u"literally", u"essentially", u"totally", u"usually", u"mostly", u"still", u"already",
        u"always", u"never", u"then", u"also", u"really", u"pretty", u"kind", u"sort", u"like", u"on", u"in",
    };
    return words;
}

const WordSet& quantifierWords()
{
    static const WordSet words{u"any", u"some", u"every", u"each", u"another", u"other", u"both", u"these", u"those"};
    return words;
}

const WordSet& clauseStarterWords()
{
    static const WordSet words{
        u"the", u"a", u"an", u"neither", u"none", u"nobody", u"nothing", u"no", u"everyone", u"everybody",
        u"everything", u"honestly", u"frankly", u"actually", u"obviously", u"basically", u"probably",
        u"maybe", u"definitely", u"literally", u"essentially", u"totally", u"usually", u"mostly", u"still",
        u"already", u"always", u"never", u"then", u"also", u"really", u"pretty", u"perhaps",
        u"unfortunately", u"fortunately", u"apparently", u"surprisingly", u"instead", u"otherwise",
        u"however", u"anyway", u"meanwhile", u"eventually", u"finally", u"now", u"later", u"sometimes",
    };
    return words;
}

// Made up of the prepositions in isNamePreposition and the words in determinerWords; keep the
// three lists in step, because keepsCommaBeforeHesitation uses them to tell the two kinds apart.
const WordSet& namePrecedingWords()
{
    static const WordSet words{
        u"to", u"of", u"for", u"with", u"from", u"at", u"by", u"into", u"about", u"the", u"a", u"an", u"my",
        u"your", u"our", u"their", u"its",
    };
    return words;
}

const WordSet& determinerWords()
{
    static const WordSet words{u"the", u"a", u"an", u"my", u"your", u"our", u"their", u"its"};
    return words;
}

const WordSet& toComplementWords()
{
    static const WordSet words{
        u"love", u"like", u"want", u"need", u"have", u"has", u"had", u"going", u"got", u"able", u"try",
        u"tried", u"trying", u"hate", u"glad", u"happy", u"used", u"supposed", u"meant", u"ought", u"wanted",
        u"needed", u"loved", u"liked", u"hope", u"hoping", u"plan", u"planning", u"planned", u"promised",
        u"decided", u"ready", u"willing",
    };
    return words;
}

const WordSet& questionWords()
{
    static const WordSet words{u"who", u"whom", u"what", u"which", u"where"};
    return words;
}

const WordSet& sentenceStarterWords()
{
    static const WordSet words{
        u"i", u"we", u"you", u"he", u"she", u"they", u"it", u"it's", u"i'm", u"we're", u"you're", u"they're",
        u"he's", u"she's", u"that's", u"there's", u"here's", u"let's", u"i'll", u"we'll", u"you'll", u"i've",
        u"we've", u"i'd", u"we'd", u"please", u"thanks", u"thank", u"yes", u"yeah", u"okay", u"ok", u"sure",
        u"there", u"this", u"these", u"those", u"but",
    };
    return words;
}

const WordSet& personalTitles()
{
    static const WordSet words{u"dr", u"mr", u"mrs", u"ms", u"prof", u"rev", u"fr", u"capt", u"sgt", u"gen", u"col", u"lt"};
    return words;
}

const WordSet& surnameParticles()
{
    static const WordSet words{u"de", u"del", u"da", u"di", u"van", u"von", u"der", u"den", u"al", u"le", u"la"};
    return words;
}

// Returns the last token of the name starting at j, without trailing closers, so the caller can
// see which mark ends the name. "Dr. Van der Berg," gives "Berg,". If the token at j is a break or
// has no capital, it is returned unchanged.
std::u16string capitalizedNameEnd(const Tokens& tokens, std::size_t j)
{
    if (j >= tokens.size())
        return {};
    std::u16string result = tokens[j];
    // At most six tokens are read, counting the one at j.
    const std::size_t end = std::min(tokens.size(), j + 6);
    for (std::size_t m = j; m < end; ++m) {
        // A break token ends every name, whatever its placeholder letters look like.
        if (isBreakToken(tokens[m]))
            break;
        const std::u16string b = bareForm(tokens[m]);
        const std::u16string bWord = text::lowercased(b);
        if (m == j) {
            if (!text::startsWithUppercase(b))
                break;
        } else {
            // A lower-case particle belongs to the name only when a capitalised token follows:
            // "der" in "Van der Berg" does, but a trailing "la" before an ordinary word does not.
            const bool particle = surnameParticles().contains(bWord) && m + 1 < tokens.size()
                && !isBreakToken(tokens[m + 1]) && text::startsWithUppercase(bareForm(tokens[m + 1]));
            if (!text::startsWithUppercase(b) && !particle)
                break;
        }
        result = std::u16string(trimmingTrailingClosers(tokens[m]));
        // These marks end the name at once, so a capitalised word after the comma in "Bob, Alice"
        // is not joined to it.
        if (endsWithCharacterIn(result, u",?!\u2026"))
            return result;
        // A full stop ends the name unless it belongs to a title or a single initial, so "Dr.
        // Smith" and "J. Smith" read on, while "Bob." stops.
        if (endsWithCharacterIn(result, u".") && !personalTitles().contains(bWord) && text::graphemeCount(b) != 1)
            break;
    }
    return result;
}

bool sentenceOpensWithQuestionWord(const Tokens& tokens, std::size_t i)
{
    if (i >= tokens.size())
        return false;
    std::size_t s = i;
    // Walks back from i to the start of the sentence, which is the list's start or the token after
    // a break or terminal punctuation.
    while (s > 0 && !isBreakToken(tokens[s - 1]) && !endsWithTerminalPunctuation(tokens[s - 1]))
        --s;
    // Nothing stands between the sentence start and i, so there is no opening word to test.
    if (s == i)
        return false;
    // The second word is tried as well, so "So who is it for" counts as a question. The bound s +
    // 1 < i keeps the token at i itself out of the test.
    return questionWords().contains(wordForm(tokens[s])) || (s + 1 < i && questionWords().contains(wordForm(tokens[s + 1])));
}

// The caller passes the index of the hesitation as i, and p and pp as word forms: p is compared
// directly with a word form and with lower-case lists, and pp is read as the word before "to".
bool keepsCommaBeforeHesitation(const Tokens& tokens, std::size_t i, std::u16string_view p, std::u16string_view pp)
{
    std::size_t j = i + 1;
    // A run such as "um, uh" is treated as one hesitation; if nothing follows it, the comma is not
    // kept.
    while (j < tokens.size() && hesitationWords().contains(wordForm(tokens[j])))
        ++j;
    if (j >= tokens.size())
        return false;
    const std::u16string& x = tokens[j];
    const std::u16string nw = wordForm(x);
    const std::u16string nn = j + 1 < tokens.size() ? wordForm(tokens[j + 1]) : std::u16string();
    const std::optional<std::u16string> letter = firstLetter(x);

    const auto fillerOrCorrectionFollows = [&] {
        return nw == u"like" || SpokenFillers::correctionCueWords().contains(nw) || (nw == u"you" && nn == u"know")
            || (nw == u"i" && (nn == u"mean" || nn == u"meant"));
    };

    // A repeated word is a restart, as in "the, um, the", and keeps its comma.
    if (nw == p)
        return true;
    if (sentenceStarterWords().contains(nw))
        return true;
    // After a quantifier, "some, um, the" and "some, um, Bob" keep the comma. "some, um, people"
    // matches neither test and falls through to the lower-case case below, which gives false.
    if (quantifierWords().contains(p)) {
        if (!letter || !text::isLowercase(text::firstCodePoint(*letter)))
            return true;
        if (clauseStarterWords().contains(nw))
            return true;
    }
    if (!letter || !text::isUppercase(text::firstCodePoint(*letter)))
        return fillerOrCorrectionFollows();
    // A capital on a function word does not make it a name, so it is handled like a lower-case
    // word.
    if (SpokenFillers::functionWords().contains(nw))
        return fillerOrCorrectionFollows();
    // From here the next word is taken for a name. After a word that does not normally lead into a
    // name, it is likely to be someone addressed, and the comma stays.
    if (!namePrecedingWords().contains(p))
        return true;
    if (determinerWords().contains(p) || !isNamePreposition(p))
        return fillerOrCorrectionFollows();

    // Here p is a preposition, so the name may be its object ("for, um, Bob") or the person spoken
    // to. The mark at the end of the name helps to decide.
    const std::u16string e = capitalizedNameEnd(tokens, j);
    // "Who is it for, um, Bob?" already has its object in "who", so "Bob" is the person addressed.
    if ((endsWithCharacterIn(e, u"?") || endsWithCharacterIn(e, u"!")) && sentenceOpensWithQuestionWord(tokens, i))
        return true;
    if (p == u"to" && endsWithCharacterIn(e, u",") && toComplementWords().contains(pp))
        return true;
    return fillerOrCorrectionFollows();
}

} // namespace sayloft::DeterministicFormat
