/*
 * Decides whether a closing period is false because the text breaks off on a word like "the" or
 * "of", and strips it if so. A cheap test of the last token comes first; then two exceptions are
 * tried, the letter grade "A" and sentences that may properly end in "of". For the second, the
 * last sentence is rebuilt as one folded string and matched against patterns anchored at the end,
 * so a new idiom is added to the patterns and not to the token code.
 */
#include "rules/repair/SentenceRepairDanglingWord.h"

#include "rules/repair/SentenceRepairPhraseList.h"
#include "text/RegexMatch.h"
#include "text/Text.h"

#include <algorithm>
#include <vector>

namespace sayloft::SentenceRepair {
namespace {

// Have or there-is, a quantity, "to" and a phrasal idiom: "we have a lot to take care of".
constexpr std::u16string_view quantityToIdiomPattern
    = uR"re((?:^|\s)(?:have|has|had|having|got|gotten|there's|there is|there are|there was|there were)(?: still)? (?:a|an|the|some|any|no|more|enough|plenty|lots|nothing|something|anything|everything|much|several|many|this|that|these|those|one|two|three|four|five|six|seven|eight|nine|ten|\$?\d[\d,.]*)(?: (?!(?:to|who|whom|whose|which|that|i|you|he|she|it|we|they|and|but|or|so|because|if)\b)\S+){0,4} to (?:take care|keep track|get rid|take advantage|take note|make use|think|speak|dispose|be (?:proud|afraid|aware|ashamed|scared|sure|careful)) of$)re";

// A relative clause, a subject and a knowing verb: "that I know of".
constexpr std::u16string_view relativeKnowingPattern
    = uR"re((?:(?:^|\s)(?:that|which)|(?:^|\s)(?:every|no|any|only|other|the only|the one)(?: [a-z]+){1,2}) (?:i|we|you|they|he|she)(?:'m|'re|'ve|'d)?(?: (?:can|could|would|will|might|do|did|don't|didn't|have|had|am|was|were|ever|really|even|actually|personally|already))* (?:know|knew|heard|think|thought|thinking|speak|spoke|dream|dreamed|dreamt|approve|approved|aware|conceive) of$)re";

// Quick filter for the noun-phrase idiom pattern below.
constexpr std::u16string_view idiomFilterPattern
    = uR"re((?:know|knew|known|heard|hear|think|thought|thinking|speak|spoke|spoken|dream|dreamed|dreamt|approve|approved|aware|afraid|proud|capable|sure|scared|tired|fond|ashamed|part|based off|based out|(?:take|takes|took|taken|taking) (?:care|advantage|note)|(?:keep|keeps|kept|keeping) track|(?:get|gets|got|getting) rid|(?:make|makes|made|making) (?:sense|use)) of$)re";

// A noun phrase or relative word, a subject and an idiom: "something I've never heard of".
constexpr std::u16string_view nounPhraseIdiomPattern
    = uR"re((?:^|\s)(?:(?:that|which|what|whatever|all|everything|anything|something|nothing|one|ones)(?: else)?|(?:the|a|an|every|any|no|some|each|only|other|these|those|this)(?: [a-z'’-]+){1,2}) (?:i|you|we|they|he|she|it|i'm|i've|i'd|i'll|you're|you've|we're|we've|they're|they've|he's|she's|it's|(?:the|this|that|our|my|your|their) [a-z]+)(?: (?:can|could|would|will|should|might|may|must|do|did|does|don't|didn't|have|has|had|haven't|am|is|are|was|were|be|been|not|never|ever|even|just|really|actually|already|also|still|probably|personally|honestly|currently)){0,3} (?:know|knew|known|heard|hear|think|thought|thinking|speak|spoke|spoken|dream|dreamed|dreamt|approve|approved|aware|afraid|proud|capable|sure|scared|tired|fond|ashamed|part|based off|based out|(?:take|takes|took|taken|taking) (?:care|advantage|note)|(?:keep|keeps|kept|keeping) track|(?:get|gets|got|getting) rid|(?:make|makes|made|making) (?:sense|use)) of$)re";

// A form of be or get and a passive idiom: "it's been taken care of".
constexpr std::u16string_view passiveIdiomPattern
    = uR"re((?:^|\s)(?:am|is|are|was|were|be|been|being|get|gets|got|gotten|getting|(?:it|that|this|what|everything|something|which)'s|[a-z]+'re|i'm)(?: (?:not|never|already|just|finally|well|very|highly|properly|fully|usually|often|always|carefully)){0,3} (?:thought|spoken|heard|disposed|taken (?:care|advantage|note)|made (?:use|fun)) of$)re";

// Have, get, want or need, an object and a passive idiom: "I need that taken care of".
constexpr std::u16string_view objectPassiveIdiomPattern
    = uR"re((?:^|\s)(?:have|has|had|having|get|gets|got|gotten|getting|want|wants|wanted|need|needs|needed) (?:it|them|him|her|everything|something|anything|nothing|this|that|these|those|(?:the|my|your|his|her|its|our|their|this|that|these|those)(?: (?!(?:who|whom|whose|which|that|what|where|when|why|how|if|because|and|but|or|nor|i|you|he|she|it|we|they|am|is|are|was|were|be|been|being|have|has|had|having|do|does|did|can|could|will|would|shall|should|may|might|must)\b)[a-z]+){1,3})(?: (?:not|never|already|just|finally|well|very|highly|properly|fully|usually|often|always|carefully)){0,3} (?:thought|spoken|heard|disposed|taken (?:care|advantage|note)|made (?:use|fun)) of$)re";

// The token without its trailing "." and "…".
std::u16string_view withoutTrailingStops(std::u16string_view token)
{
    // An ellipsis is removed whole, so "the...", "the." and "the" give the same word; a token made
    // of stops alone becomes empty.
    while (!token.empty() && (token.back() == u'.' || token.back() == u'\u2026'))
        token.remove_suffix(1);
    return token;
}

} // namespace

const WordSet& danglingEndWords()
{
    static const WordSet set{u"the", u"a", u"an", u"and", u"but", u"or", u"nor", u"of", u"my", u"your", u"our",
        u"their", u"its"};
    return set;
}

bool endsWithDanglingWord(const Tokens& tokens)
{
    // A break as last token leaves no word to judge; the empty check also guards back().
    if (tokens.empty() || isBreak(tokens.back()))
        return false;
    const std::u16string_view last = tokens.back();
    const char16_t mark = lastUnit(last);
    // Only a word with stops or no mark goes on; "the?" or "the," is left alone.
    if (mark == u'?' || mark == u'!' || mark == u',' || mark == u':' || mark == u';')
        return false;
    const std::u16string key = normalizedWord(withoutTrailingStops(last));
    // Dotted forms and listed abbreviations own their period, so they never count as dangling.
    if (key.empty() || key.find(u'.') != std::u16string::npos || abbreviationWords().contains(key))
        return false;
    return danglingEndWords().contains(key);
}

Tokens dropFinalPeriodAfterDanglingWord(Tokens tokens)
{
    if (!endsWithDanglingWord(tokens))
        return tokens;
    const std::u16string_view last = tokens.back();
    // The exceptions apply to one plain period only; after an ellipsis the stops go even if the
    // words form an idiom.
    if (endsWithSingleFullStop(last)) {
        if (DeterministicFormat::bareForm(last.substr(0, last.size() - 1)) == u"A")
            return tokens; // "I got an A."
        if (allowsTrailingOf(tokens))
            return tokens; // "something I've never heard of."
    }
    const std::u16string_view remainder = withoutTrailingStops(last);
    if (remainder.empty())
        return tokens;
    // last and remainder view this string, so the size is taken before the resize and neither view
    // is used afterwards.
    tokens.back().resize(remainder.size()); // the remainder is the token without its trailing stops
    return tokens;
}

bool allowsTrailingOf(const Tokens& tokens)
{
    // Must be exactly "of." in upper or lower case, so "of..." or a bare "of" fails.
    if (tokens.empty() || text::lowercased(tokens.back()) != u"of.")
        return false;
    // Only the last sentence is read.
    std::vector<std::u16string> words;
    // Starts at the token before "of." and runs backwards to the previous break or closing mark; a
    // comma does not stop it. The words are turned round below.
    for (Index k = tokenCount(tokens) - 2; k >= 0; --k) {
        const std::u16string_view token = tokenAt(k, tokens);
        const char16_t mark = lastUnit(token);
        if (isBreak(token) || mark == u'.' || mark == u'?' || mark == u'!' || mark == u':' || mark == u';')
            break;
        words.push_back(foldedPhraseWord(token));
    }
    std::reverse(words.begin(), words.end());
    std::u16string sentence = text::join(words, u" ");
    sentence += u" of";
    return regex::hasMatch(passiveIdiomPattern, sentence) || isIdiomaticTrailingOf(sentence)
        || regex::hasMatch(objectPassiveIdiomPattern, sentence);
}

bool isIdiomaticTrailingOf(std::u16string_view text)
{
    // The text must be folded and end in a bare "of". "we have a lot to take care of" fits the
    // first pattern: "have", "a", one free word, then "to take care of".
    if (regex::hasMatch(quantityToIdiomPattern, text) || regex::hasMatch(relativeKnowingPattern, text))
        return true;
    // The filter lists the same closing idioms as the longer pattern, so it rejects nothing that
    // pattern would accept; an idiom added to the longer one must be added to the filter too.
    if (!regex::hasMatch(idiomFilterPattern, text))
        return false;
    // In "something i've never heard of" the parts are the noun, the subject with its contraction,
    // one adverb and the idiom.
    return regex::hasMatch(nounPhraseIdiomPattern, text);
}

} // namespace sayloft::SentenceRepair
