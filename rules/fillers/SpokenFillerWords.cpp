/*
 * Supplies fixed word sets, each built on the first call of its function and then returned by
 * reference to the same object. Words that belong to more than one set can live in compile-time
 * lists, which are joined into one array and then unpacked into a set; the other sets spell out
 * their words in place. A change to a shared list therefore reaches each set built from it, while
 * a word repeated in the written-out sets must be changed in each. Entries are single lower-case
 * words with straight apostrophes, so text has to be brought to that form before an exact lookup.
 */
#include "rules/fillers/SpokenFillerWords.h"

#include <array>
#include <cstddef>
#include <string_view>
#include <utility>

namespace sayloft::SpokenFillers {
namespace {

// The length is part of the type, so it must follow each edit of a list. Too many words for the
// number do not compile; too few leave empty views at the end, which would enter the sets as an
// empty word.
template <std::size_t Size>
using WordList = std::array<std::u16string_view, Size>;

// Joins the lists at their full length and keeps repeated words. A single list works too: the sum
// is then just First and the fold below does nothing.
template <std::size_t First, std::size_t... Rest>
constexpr auto concatenated(const WordList<First>& first, const WordList<Rest>&... rest)
{
    WordList<(First + ... + Rest)> all{};
    // One write position shared by all the loops. For lists of 27, 4 and 17 words it stands at 27,
    // 31 and 48 after each.
    std::size_t next = 0;
    for (std::u16string_view word : first)
        all[next++] = word;
    ((
         [&] {
             // The comma fold runs these lambdas from left to right, and each continues where the
             // last one stopped, so the lists keep their order.
             for (std::u16string_view word : rest)
                 all[next++] = word;
         }()),
        ...);
    return all;
}

// Turns the array into separate elements, because a braced list cannot take an array as a whole.
// The index pack must run from 0 to Size - 1, or words would be left out.
template <std::size_t Size, std::size_t... Index>
WordSet wordSetOf(const WordList<Size>& words, std::index_sequence<Index...>)
{
    return WordSet{words[Index]...};
}

// A set holding the words of every list, in list order.
template <std::size_t... Sizes>
WordSet unionOf(const WordList<Sizes>&... lists)
{
    const auto all = concatenated(lists...);
    // The sum of the sizes equals the length of the joined array, so each word gets one index. At
    // least one list is needed, as this sum has no value for an empty pack.
    return wordSetOf(all, std::make_index_sequence<(Sizes + ...)>{});
}

// Feeds both copulaAndPerceptionVerbs and clauseVerbs. Contractions such as "it's" are here
// because they carry the verb inside one word. "feel", "look" and "seem" are not; clauseVerbs gets
// those from ownClauseVerbList.
constexpr WordList<31> copulaAndPerceptionList{
    u"is", u"are", u"was", u"were", u"be", u"been", u"being", u"am", u"it's", u"i'm", u"we're",
    u"you're", u"they're", u"he's", u"she's", u"that's", u"there's", u"seems", u"seemed", u"looks",
    u"looked", u"feels", u"felt", u"sounds", u"sounded", u"tastes", u"tasted", u"taste", u"smells",
    u"smelled", u"smell",
};

// Feeds subjectWords and nounPhraseStartWords. A contraction such as "i'll" needs its own entry,
// since "i" does not cover it.
constexpr WordList<27> subjectList{
    u"i", u"we", u"you", u"they", u"he", u"she", u"it", u"i'm", u"we're", u"you're", u"they're",
    u"it's", u"he's", u"she's", u"i'll", u"we'll", u"let's", u"there's", u"that's", u"there", u"here",
    u"nobody", u"somebody", u"someone", u"everyone", u"everybody", u"people",
};

constexpr WordList<4> demonstrativeList{u"this", u"that", u"these", u"those"};

// Feeds finiteVerbs and clauseVerbs, so a verb meant for clauseVerbs alone belongs in
// ownClauseVerbList.
constexpr WordList<36> finiteVerbList{
    u"is", u"are", u"was", u"were", u"has", u"have", u"had", u"will", u"would", u"can", u"could",
    u"should", u"does", u"did", u"do", u"means", u"meant", u"needs", u"seems", u"looks", u"wants",
    u"takes", u"goes", u"gets", u"stays", u"makes", u"comes", u"says", u"went", u"came", u"got",
    u"left", u"told", u"said", u"broke", u"moved",
};

// Some of these, such as "says" and "felt", also stand in the other lists of clauseVerbs. Removing
// such a word here alone does not take it out of that set.
constexpr WordList<78> ownClauseVerbList{
    u"think", u"thinks", u"thought", u"know", u"knew", u"want", u"wants", u"need", u"needs", u"see",
    u"saw", u"say", u"says", u"said", u"make", u"made", u"get", u"gets", u"go", u"goes", u"put",
    u"use", u"uses", u"used", u"add", u"send", u"sent", u"find", u"found", u"give", u"gave", u"take",
    u"took", u"tell", u"told", u"feel", u"felt", u"look", u"looked", u"try", u"tried", u"keep",
    u"kept", u"let", u"call", u"called", u"show", u"showed", u"work", u"works", u"worked", u"start",
    u"started", u"build", u"built", u"run", u"ran", u"write", u"wrote", u"read", u"check",
    u"checked", u"set", u"seem", u"seems", u"mean", u"means", u"treat", u"treats", u"treated",
    u"handle", u"handles", u"like", u"likes", u"liked", u"love", u"loves", u"loved",
};

// The words that nounPhraseStartWords adds to the subjects and demonstratives; no other set is
// built from them.
constexpr WordList<17> ownNounPhraseStartList{
    u"the", u"a", u"an", u"my", u"your", u"our", u"their", u"his", u"her", u"its", u"anyone",
    u"anybody", u"anything", u"everything", u"one", u"all", u"most",
};

} // namespace

// Broader than grammar words alone: adverbs such as "basically" and verbs such as "want" count
// too. Of the demonstratives only "that" is in.
const WordSet& functionWords()
{
    // Initialization of a local static runs once, even when several threads make the first call
    // together.
    static const WordSet words{
        u"to", u"that", u"and", u"but", u"or", u"so", u"as", u"of", u"for", u"in", u"on", u"at", u"with",
        u"from", u"by", u"into", u"about", u"a", u"an", u"the", u"is", u"are", u"was", u"were", u"be",
        u"been", u"being", u"am", u"it's", u"its", u"i", u"we", u"you", u"they", u"he", u"she", u"it",
        u"i'm", u"we're", u"you're", u"they're", u"i'd", u"we'd", u"i'll", u"we'll", u"just", u"really",
        u"very", u"can", u"could", u"would", u"should", u"will", u"have", u"has", u"had", u"do", u"does",
        u"did", u"don't", u"can't", u"won't", u"gonna", u"going", u"want", u"wanna", u"need", u"get",
        u"got", u"like", u"also", u"then", u"than", u"if", u"because", u"when", u"where", u"what", u"why",
        u"how", u"who", u"which", u"my", u"your", u"our", u"their", u"his", u"her", u"me", u"us", u"them",
        u"him", u"obviously", u"basically", u"probably", u"maybe", u"definitely", u"literally",
        u"honestly", u"even", u"still", u"only", u"always", u"never", u"already", u"kind", u"sort",
        u"pretty", u"quite", u"almost", u"mostly", u"usually", u"totally", u"essentially",
    };
    return words;
}

// "let" is a member but "let's" is not, so an exact lookup of the contraction fails.
const WordSet& correctionCueWords()
{
    static const WordSet words{u"no", u"wait", u"actually", u"sorry", u"scratch", u"correction", u"make", u"let", u"oh", u"or"};
    return words;
}

// Each of these words is also in functionWords, but the two are written out separately and nothing
// keeps them in step.
const WordSet& objectAndHedgeWords()
{
    static const WordSet words{
        u"it", u"me", u"us", u"them", u"him", u"her", u"you", u"like", u"just", u"really", u"very",
        u"even", u"still", u"only", u"almost", u"pretty", u"quite", u"totally", u"literally", u"kind",
        u"sort", u"mostly", u"essentially", u"also",
    };
    return words;
}

const WordSet& copulaAndPerceptionVerbs()
{
    static const WordSet words = unionOf(copulaAndPerceptionList);
    return words;
}

// Shares "right", "okay", "ok", "yeah", "yes" and "no" with tagQuestionWords, so a lookup of one
// of those cannot tell the two kinds apart.
const WordSet& interjectionWords()
{
    static const WordSet words{
        u"yeah", u"okay", u"ok", u"yes", u"yep", u"nope", u"no", u"hey", u"oh", u"well", u"sure",
        u"alright", u"anyway", u"right", u"exactly", u"whatever", u"boom", u"blah",
    };
    return words;
}

const WordSet& subjectWords()
{
    static const WordSet words = unionOf(subjectList);
    return words;
}

const WordSet& demonstrativeWords()
{
    static const WordSet words = unionOf(demonstrativeList);
    return words;
}

const WordSet& questionWords()
{
    static const WordSet words{u"what", u"why", u"how", u"when", u"where", u"who", u"which"};
    return words;
}

// Negated forms are separate entries: "does" and "doesn't" are both listed.
const WordSet& continuationWords()
{
    static const WordSet words{
        u"to", u"of", u"in", u"for", u"on", u"at", u"with", u"from", u"about", u"into", u"by", u"the",
        u"a", u"an", u"my", u"your", u"our", u"their", u"his", u"her", u"its", u"can", u"could",
        u"should", u"would", u"will", u"shall", u"might", u"may", u"must", u"don't", u"can't", u"won't",
        u"didn't", u"doesn't", u"couldn't", u"wouldn't", u"shouldn't", u"do", u"does", u"did", u"have",
        u"has", u"had", u"haven't", u"hasn't", u"is", u"are", u"was", u"were", u"am", u"be", u"been",
        u"being", u"i'm", u"we're", u"you're", u"they're", u"it's", u"he's", u"she's", u"i'll",
        u"we'll", u"gonna", u"going",
    };
    return words;
}

const WordSet& finiteVerbs()
{
    static const WordSet words = unionOf(finiteVerbList);
    return words;
}

const WordSet& clauseVerbs()
{
    // The lists hold 36 + 31 + 78 = 145 entries, with repeats: "is" comes from the first two and
    // "says" from the first and third. WordSet therefore has to accept the same word more than
    // once.
    static const WordSet words = unionOf(finiteVerbList, copulaAndPerceptionList, ownClauseVerbList);
    return words;
}

const WordSet& conjunctionWords()
{
    static const WordSet words{
        u"because", u"and", u"but", u"or", u"so", u"then", u"if", u"when", u"while", u"since",
        u"although", u"unless",
    };
    return words;
}

// Compared with functionWords, this adds the remaining demonstratives and forms such as "let's",
// and leaves out adverbs such as "just" and "really".
const WordSet& repeatableFunctionWords()
{
    static const WordSet words{
        u"the", u"a", u"an", u"this", u"that", u"these", u"those", u"my", u"your", u"our", u"their",
        u"his", u"her", u"its", u"i", u"we", u"you", u"they", u"he", u"she", u"it", u"can", u"could",
        u"would", u"should", u"will", u"do", u"does", u"did", u"don't", u"can't", u"won't", u"didn't",
        u"doesn't", u"have", u"has", u"had", u"is", u"are", u"was", u"were", u"to", u"of", u"in", u"on",
        u"at", u"for", u"with", u"from", u"by", u"into", u"about", u"and", u"but", u"or", u"so", u"if",
        u"that's", u"it's", u"i'm", u"we're", u"you're", u"they're", u"i'll", u"we'll", u"let's",
    };
    return words;
}

// "i" and its contractions are absent, which fits English spelling, where that pronoun keeps its
// capital.
const WordSet& lowercaseAfterConjunctionWords()
{
    static const WordSet words{
        u"yeah", u"yes", u"no", u"not", u"we", u"we'll", u"we're", u"we've", u"it", u"it's", u"and",
        u"so", u"anyway", u"okay", u"ok", u"there", u"this", u"that", u"what", u"how", u"when", u"why",
        u"can", u"do", u"does", u"did", u"is", u"are", u"was", u"were", u"let's", u"maybe", u"just",
        u"also", u"if", u"you", u"your", u"they", u"he", u"she", u"my", u"our", u"to", u"be", u"should",
        u"would", u"could",
    };
    return words;
}

const WordSet& nounPhraseStartWords()
{
    // The lists give 27 + 4 + 17 = 48 words, with none repeated.
    static const WordSet words = unionOf(subjectList, demonstrativeList, ownNounPhraseStartList);
    return words;
}

// Narrower than subjectWords: "it", the contractions and words such as "someone" are left out.
const WordSet& subjectPronouns()
{
    static const WordSet words{u"i", u"we", u"you", u"he", u"she", u"they"};
    return words;
}

const WordSet& prepositionAndDeterminerWords()
{
    static const WordSet words{
        u"on", u"in", u"at", u"for", u"with", u"from", u"by", u"into", u"about", u"to", u"of", u"over",
        u"under", u"down", u"up", u"off", u"the", u"a", u"an", u"my", u"your", u"our", u"their", u"his",
        u"her", u"its",
    };
    return words;
}

// "then" is also in conjunctionWords, so the order in which a caller asks the two sets can matter.
const WordSet& timeAndMannerWords()
{
    static const WordSet words{
        u"earlier", u"yesterday", u"today", u"tonight", u"tomorrow", u"then", u"again", u"before",
        u"after", u"afterwards", u"until", u"till", u"during", u"though", u"once", u"together",
        u"instead", u"briefly", u"throughout", u"physically", u"personally",
    };
    return words;
}

const WordSet& tagQuestionWords()
{
    static const WordSet words{u"right", u"okay", u"ok", u"yeah", u"yes", u"no", u"correct", u"huh", u"eh"};
    return words;
}

// Holds plain forms only. Negations such as "don't" are absent, and negatedDoWords covers just
// those of "do".
const WordSet& auxiliaryVerbs()
{
    static const WordSet words{
        u"is", u"are", u"was", u"were", u"am", u"be", u"been", u"has", u"have", u"had", u"will",
        u"would", u"can", u"could", u"should", u"shall", u"might", u"may", u"must", u"do", u"does",
        u"did",
    };
    return words;
}

const WordSet& negatedDoWords()
{
    static const WordSet words{u"don't", u"doesn't", u"didn't"};
    return words;
}

} // namespace sayloft::SpokenFillers
