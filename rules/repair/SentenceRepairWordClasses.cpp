/*
 * Turns raw tokens into lookup keys and answers yes-or-no questions about what kind of word a key
 * is. The entries are lower-case with straight apostrophes, so a token goes through normalizedWord
 * before a set is asked about it. The sets overlap: "that" is a subordinator, a subject pronoun, a
 * subject lead and a pronoun, and the set that is asked decides how it is read. The last two
 * functions combine sets with word endings to judge words too numerous to list.
 */
#include "rules/repair/SentenceRepairWordClasses.h"

#include "rules/repair/SentenceRepairHelpers.h"
#include "text/Text.h"
#include "text/TokenTests.h"

namespace sayloft::SentenceRepair {
namespace {

// Works on UTF-16 units: both halves of a surrogate pair lie above 0x80, so no character outside
// ASCII gets through. Empty text counts as ASCII.
bool isAscii(std::u16string_view text)
{
    for (const char16_t unit : text) {
        if (unit >= 0x80)
            return false;
    }
    return true;
}

} // namespace

std::u16string normalizedWord(std::u16string_view token)
{
    std::u16string key = DeterministicFormat::bareForm(token);
    // The curly apostrophe is replaced before the ASCII test, so "Don’t" becomes "Don't" and takes
    // the short path to "don't". The sets spell contractions with the straight form, so an
    // unreplaced one would find nothing.
    for (char16_t& unit : key) {
        if (unit == u'\u2019')
            unit = u'\'';
    }
    // Keys are computed for nearly every token; plain ASCII needs no ICU round trip.
    if (isAscii(key)) {
        for (char16_t& unit : key) {
            if (unit >= u'A' && unit <= u'Z')
                unit = static_cast<char16_t>(unit - u'A' + u'a');
        }
        return key;
    }
    return text::lowercased(key);
}

const WordSet& subordinatorWords()
{
    static const WordSet set = WordSet{u"as", u"when", u"if", u"because", u"since", u"while", u"whenever",
        u"once", u"where", u"after", u"before", u"until", u"unless", u"though", u"although", u"that", u"which",
        u"who"};
    return set;
}

const WordSet& leadingConnectorWords()
{
    // Entries are single words, so "of course" is held as "of" and "course", and either one alone
    // is also a member.
    static const WordSet set = WordSet{u"and", u"but", u"so", u"or", u"also", u"then", u"plus", u"now",
        u"otherwise", u"of", u"course", u"okay", u"ok", u"yeah"};
    return set;
}

const WordSet& conditionOpenerWords()
{
    static const WordSet set = WordSet{u"if", u"when", u"once", u"unless", u"whenever"};
    return set;
}

const WordSet& auxiliaryVerbWords()
{
    static const WordSet set = WordSet{u"can", u"could", u"will", u"would", u"should", u"shall", u"may",
        u"might", u"must", u"do", u"does", u"did", u"is", u"are", u"was", u"were", u"am", u"have", u"has",
        u"had"};
    return set;
}

const WordSet& subjectPronounWords()
{
    static const WordSet set
        = WordSet{u"i", u"we", u"you", u"they", u"he", u"she", u"it", u"that", u"this", u"there"};
    return set;
}

const WordSet& modalVerbWords()
{
    static const WordSet set
        = WordSet{u"can", u"could", u"will", u"would", u"should", u"might", u"may", u"must"};
    return set;
}

const WordSet& modalAdverbWords()
{
    static const WordSet set = WordSet{u"probably", u"definitely", u"just", u"also", u"totally", u"still",
        u"really", u"actually", u"certainly", u"then"};
    return set;
}

const WordSet& imperativeVerbWords()
{
    static const WordSet set = WordSet{u"put", u"send", u"call", u"text", u"email", u"give", u"take",
        u"bring", u"move", u"keep", u"leave", u"use", u"try", u"check", u"add", u"remove", u"grab", u"book",
        u"ping", u"forward", u"reply", u"tell", u"ask", u"reach", u"shoot", u"hit", u"make", u"contact",
        u"cancel", u"skip", u"ignore", u"delete", u"return", u"drop", u"pick", u"sign", u"print", u"pay",
        u"update", u"save", u"write", u"follow", u"let's", u"please"};
    return set;
}

const WordSet& prepositionWords()
{
    // "of" and "to" are absent here and sit in quantifierLinkWords, so code that must catch them
    // too has to ask both sets, as isPastTenseVerb does.
    static const WordSet set = WordSet{u"at", u"in", u"on", u"for", u"with", u"from", u"into", u"onto",
        u"about", u"by", u"near", u"inside", u"outside", u"under", u"over", u"across", u"around", u"through",
        u"throughout", u"during", u"without", u"within", u"between", u"behind", u"toward", u"towards", u"via",
        u"per", u"regarding", u"including", u"except", u"beyond", u"among", u"along", u"against", u"upon",
        u"above", u"below", u"beside"};
    return set;
}

const WordSet& finiteClauseWords()
{
    static const WordSet set = WordSet{u"i", u"we", u"they", u"he", u"she", u"am", u"is", u"are", u"was",
        u"were", u"be", u"been", u"being", u"has", u"have", u"had", u"do", u"does", u"did", u"will", u"would",
        u"can", u"could", u"should", u"may", u"might", u"must", u"shall", u"won't", u"can't", u"don't",
        u"doesn't", u"didn't", u"isn't", u"aren't", u"wasn't", u"weren't", u"wouldn't", u"couldn't",
        u"shouldn't", u"works", u"sounds", u"looks", u"seems", u"feels", u"means", u"goes", u"comes", u"gets",
        u"makes", u"helps"};
    return set;
}

const WordSet& subjectLeadWords()
{
    // "let" matters to endsWithContraction, which strips "'s" from "let's" and looks up what is
    // left.
    static const WordSet set = WordSet{u"it", u"that", u"there", u"what", u"he", u"she", u"who", u"here",
        u"where", u"this", u"how", u"let"};
    return set;
}

const WordSet& adjectiveWords()
{
    static const WordSet set = WordSet{u"new", u"old", u"same", u"other", u"whole", u"first", u"last",
        u"next", u"previous", u"red", u"blue", u"green", u"yellow", u"black", u"white", u"small", u"large",
        u"big", u"little", u"young", u"older", u"younger", u"local", u"quiet", u"loud", u"long", u"short",
        u"bright", u"dark", u"sunny", u"empty", u"full", u"regular", u"fixed"};
    return set;
}

const WordSet& pronounWords()
{
    static const WordSet set = WordSet{u"you", u"it", u"that", u"which", u"who", u"everyone", u"everybody",
        u"someone", u"somebody", u"anyone", u"anybody", u"nobody", u"everything", u"something", u"anything",
        u"nothing"};
    return set;
}

const WordSet& determinerWords()
{
    static const WordSet set = WordSet{u"the", u"a", u"an", u"my", u"your", u"our", u"their", u"his",
        u"its", u"this", u"these", u"those", u"every", u"each", u"some", u"any", u"no"};
    return set;
}

const WordSet& quantifierLinkWords()
{
    static const WordSet set = WordSet{u"of", u"to", u"than", u"as", u"like", u"and", u"or", u"nor",
        u"all", u"both", u"half", u"just", u"only", u"even", u"about", u"around", u"at", u"least"};
    return set;
}

const WordSet& irregularPastWords()
{
    static const WordSet set = WordSet{u"went", u"came", u"ran", u"fell", u"ate", u"sat", u"stood",
        u"slept", u"left", u"broke", u"took", u"wrote", u"spoke", u"drove", u"flew", u"gave", u"knew", u"saw",
        u"heard", u"said", u"told", u"lost", u"won", u"paid"};
    return set;
}

const WordSet& orderAdjectiveWords()
{
    // All nine are in adjectiveWords as well. isPastTenseVerb reads only that larger set, so an
    // order word added here must be added there too if it is to rule out a past tense after it.
    static const WordSet set = WordSet{u"new", u"old", u"same", u"other", u"whole", u"first", u"last", u"next", u"previous"};
    return set;
}

// The word before can veto the answer before word k itself is looked at. In "we moved it" with k =
// 1, "we" is in none of the four sets and "moved" ends in "ed", so the result is true; in "just
// moved" the link word "just" makes it false.
bool isPastTenseVerb(std::ptrdiff_t k, const std::vector<std::u16string>& lowercasedWords)
{
    // k is signed, so a negative index is rejected here. The size is cast to match, because
    // against an unsigned size -1 would turn into a huge number. Passing this test also makes k -
    // 1 a valid index.
    if (k < 1 || k >= static_cast<std::ptrdiff_t>(lowercasedWords.size()))
        return false;
    const std::u16string& before = lowercasedWords[static_cast<std::size_t>(k - 1)];
    if (determinerWords().contains(before) || prepositionWords().contains(before)
        || quantifierLinkWords().contains(before) || adjectiveWords().contains(before) || endsWith(before, u"ly"))
        return false;
    const std::u16string& word = lowercasedWords[static_cast<std::size_t>(k)];
    return endsWith(word, u"ed") || irregularPastWords().contains(word);
}

// Expects lower-case text with straight apostrophes, as normalizedWord gives; "we’re" with a curly
// one matches no ending.
bool endsWithContraction(std::u16string_view word)
{
    static constexpr std::u16string_view contractionEndings[] = {u"'re", u"'ll", u"'ve", u"'d", u"'m", u"n't"};
    for (const std::u16string_view ending : contractionEndings) {
        if (endsWith(word, ending))
            return true;
    }
    // "'s" can also mark a possessive, so it counts only when the rest is a subject lead: "it's"
    // leaves "it" and passes, "john's" leaves "john" and fails. A match on "'s" guarantees two
    // characters, so the subtraction cannot wrap.
    return endsWith(word, u"'s") && subjectLeadWords().contains(word.substr(0, word.size() - 2));
}

} // namespace sayloft::SentenceRepair
