#include "rules/SpokenFillerWords.h"

namespace sayloft::SpokenFillers {

const WordSet& functionWords()
{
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

const WordSet& correctionCueWords()
{
    static const WordSet words{u"no", u"wait", u"actually", u"sorry", u"scratch", u"correction", u"make", u"let", u"oh", u"or"};
    return words;
}

} // namespace sayloft::SpokenFillers
