/*
 * Decides from a token and its neighbours whether a capital in mid-sentence belongs there or
 * should be lowered. Both decisions only read the token list and answer true or false, so changing
 * the text is left to the caller. The command-verb test is a chain of refusals, first on the verb,
 * then on the words after it, then on the word before it, and it uses the title test to see
 * whether a capitalised pronoun is part of a title. The word lists hold lower-case entries, so a
 * word must be lower-cased before lookup unless only its lower-case form should match.
 */
#include "rules/repair/CasingDecisions.h"

#include "text/Text.h"
#include "text/TokenTests.h"

#include <algorithm>

namespace sayloft::DeterministicFormat {
namespace {

bool lastCharacterIsLetter(std::u16string_view token)
{
    return !token.empty() && text::isLetter(text::firstCodePoint(text::lastCharacter(token)));
}

bool isArticle(std::u16string_view word)
{
    return word == u"the" || word == u"a" || word == u"an";
}

// First character upper-case, last a letter, none after the first upper-case and at least one
// lower-case ("Send", "Let's"; not "SEND", not "Send,").
bool hasCommandVerbShape(std::u16string_view token)
{
    const std::vector<std::u16string_view> characters = text::characters(token);
    // Requiring a letter at the end rejects verbs with trailing punctuation, so a verb that passes
    // runs straight into the next token.
    if (characters.empty() || !text::isUppercase(text::firstCodePoint(characters.front())) || !lastCharacterIsLetter(token))
        return false;
    bool anyLowercase = false;
    for (std::size_t i = 1; i < characters.size(); ++i) {
        const char32_t c = text::firstCodePoint(characters[i]);
        if (text::isUppercase(c))
            return false;
        // The apostrophe in "Let's" is neither upper-case nor lower-case and so does no harm. A
        // lone capital such as "I" never sets this flag and is rejected.
        anyLowercase = anyLowercase || text::isLowercase(c);
    }
    return anyLowercase;
}

} // namespace

const WordSet& firstPersonWords()
{
    // Both apostrophe forms are listed because lower-casing a word does not turn one into the
    // other.
    static const WordSet words{u"i", u"i'm", u"i'll", u"i've", u"i'd", u"i’m", u"i’ll", u"i’ve", u"i’d"};
    return words;
}

const WordSet& functionWords()
{
    static const WordSet words{
        u"the", u"a", u"an", u"and", u"but", u"or", u"nor", u"so", u"yet", u"if", u"of", u"to", u"in", u"on",
        u"at", u"by", u"as",
        u"is", u"was", u"are", u"were", u"be", u"been", u"being", u"am", u"do", u"does", u"did", u"has",
        u"have", u"had", u"can", u"could", u"would", u"should", u"must",
        u"this", u"that", u"these", u"those", u"what", u"when", u"where", u"which", u"who", u"whom",
        u"whose", u"why", u"how",
        u"with", u"for", u"from", u"than", u"then", u"there", u"about", u"into", u"onto", u"out", u"off",
        u"over", u"under", u"up",
        u"it", u"its", u"we", u"you", u"they", u"them", u"he", u"she", u"his", u"her", u"our", u"your",
        u"their", u"my", u"me", u"us",
        u"because", u"while", u"although", u"though", u"unless", u"until", u"since", u"before", u"after",
        u"during", u"between",
        u"please",
        u"it's", u"that's", u"there's", u"here's", u"we're", u"they're", u"you're", u"he's", u"she's",
        u"we've", u"they've", u"you've", u"don't", u"doesn't", u"didn't", u"isn't", u"wasn't", u"can't",
        u"won't", u"couldn't", u"wouldn't", u"shouldn't",
        u"it’s", u"that’s", u"there’s", u"here’s", u"we’re", u"they’re", u"you’re", u"he’s", u"she’s",
        u"we’ve", u"they’ve", u"you’ve", u"don’t", u"doesn’t", u"didn’t", u"isn’t", u"wasn’t", u"can’t",
        u"won’t", u"couldn’t", u"wouldn’t", u"shouldn’t",
    };
    return words;
}

const WordSet& commandVerbs()
{
    static const WordSet words{
        u"let", u"let's", u"let’s", u"give", u"tell", u"send", u"show", u"call", u"email", u"text", u"ping",
        u"help", u"remind", u"keep", u"ask", u"bring", u"take", u"build", u"notify", u"forward", u"teach",
        u"pay", u"join", u"leave", u"save", u"find", u"get", u"make", u"meet", u"pass", u"read", u"write",
    };
    return words;
}

const WordSet& objectPronouns()
{
    static const WordSet words{u"me", u"us", u"him", u"them"};
    return words;
}

const WordSet& commandLeadWords()
{
    static const WordSet words{
        u"and", u"or", u"but", u"so", u"then", u"to", u"i", u"we", u"you", u"they", u"he", u"she", u"please",
        u"also", u"just", u"can", u"could", u"would", u"will", u"should", u"might", u"must", u"may", u"do",
        u"did", u"don't", u"didn't", u"i'll", u"we'll", u"you'll", u"gonna", u"wanna",
    };
    return words;
}

const WordSet& speechVerbs()
{
    static const WordSet words{
        u"say", u"says", u"said", u"saying", u"ask", u"asks", u"asked", u"asking", u"write", u"writes",
        u"wrote", u"go", u"goes", u"went", u"reply", u"replies", u"replied", u"read", u"reads", u"text",
        u"texts", u"texted", u"tell", u"tells", u"told", u"yell", u"yelled", u"shout", u"shouted", u"answer",
        u"answered", u"like",
    };
    return words;
}

// Looks for a capitalised word outside functionWords after k, passing over further capitalised
// function words. In "What If We Win", starting at "What", the search moves to "If" and "We", then
// finds "Win" and returns true. Running out of tokens gives false. The caller vouches for the word
// at k, whose own capital is not tested here.
bool continuesCapitalizedTitle(std::size_t k, const Tokens& tokens)
{
    // Each capitalised function word followed by another hands the question on to it; a loop
    // rather than recursion, so a long run of such words cannot exhaust the stack.
    while (k < tokens.size()) {
        const std::u16string& t = tokens[k];
        // "Please" is often a polite opener rather than part of a title, so a comma, semicolon or
        // colon on it, or a following token with nothing but punctuation, ends the run.
        if (wordForm(t) == u"please") {
            if (endsWithCharacterIn(t, u",;:"))
                return false;
            if (k + 1 < tokens.size() && bareForm(tokens[k + 1]).empty())
                return false;
        }
        if (k + 1 >= tokens.size())
            return false;
        std::size_t j = k + 1;
        std::u16string uBare;
        // Tokens that are pure punctuation, such as a lone dash, are passed over, but a break
        // token ends the title.
        for (; j < tokens.size(); ++j) {
            if (isBreakToken(tokens[j]))
                return false;
            uBare = bareForm(tokens[j]);
            if (!uBare.empty())
                break;
        }
        if (j >= tokens.size())
            return false;
        if (!isCapitalizedWord(uBare))
            return false;
        const std::u16string uWord = text::lowercased(uBare);
        if (!functionWords().contains(uWord))
            return true;
        // The run goes on through another function word only if neither token carries punctuation
        // and the next word is no article.
        if (t != bareForm(t) || tokens[j] != uBare || isArticle(uWord))
            return false;
        // j is at least k + 1, so each round moves forward and the loop ends.
        k = j;
    }
    return false;
}

bool shouldLowercaseCommandVerb(std::size_t k, const Tokens& tokens)
{
    if (k >= tokens.size())
        return false;
    const std::u16string& t = tokens[k];
    if (!hasCommandVerbShape(t) || k + 1 >= tokens.size())
        return false;
    const std::u16string v = text::lowercased(t);
    if (!commandVerbs().contains(v))
        return false;
    const std::u16string& x = tokens[k + 1];
    const std::u16string xb = bareForm(x);

    // "Let's" needs no object after it, only a following word without a capital; a capital there
    // suggests a title.
    if (v == u"let's" || v == u"let’s") {
        if (isCapitalizedWord(xb) || k == 0)
            return false;
    } else {
        const std::u16string xWord = text::lowercased(xb);
        // The first lookup is made without lower-casing, so it accepts "me" but not "Me". A
        // capitalised pronoun counts only if no title continues from it: "Send Me the file"
        // qualifies, "Send Me Flowers" does not.
        const bool objectFollows = objectPronouns().contains(xb)
            || (isCapitalizedWord(xb) && functionWords().contains(xWord) && !continuesCapitalizedTitle(k + 1, tokens)
                && objectPronouns().contains(xWord));
        if (!objectFollows)
            return false;
        // An opening quote or bracket on the pronoun makes the first characters differ, and the
        // verb is then left alone.
        if (text::firstCharacter(x) != text::firstCharacter(xb))
            return false;
        if (x == xb && k + 3 < tokens.size()) {
            const std::u16string joiner = wordForm(tokens[k + 2]);
            if (joiner == u"and" || joiner == u"or") {
                const std::u16string y = bareForm(tokens[k + 3]);
                const std::u16string yWord = text::lowercased(y);
                if (isCapitalizedWord(y) && !firstPersonWords().contains(yWord))
                    return false;
                static const WordSet pronouns{u"you", u"him", u"her", u"them", u"us", u"me"};
                if (pronouns.contains(yWord))
                    return false;
            }
        }
        if (k == 0)
            return false;
    }

    // Both branches above have returned for k == 0, so reading the token before is within range.
    const std::u16string& p = tokens[k - 1];
    const std::u16string pb = bareForm(p);
    const std::u16string pWord = text::lowercased(pb);
    // The word before must show that the sentence is still running: a comma, semicolon or dash, or
    // one of commandLeadWords.
    if (!endsWithCharacterIn(p, u",;\u2014") && p != u"-" && !commandLeadWords().contains(pWord))
        return false;
    // A capitalised word directly before the verb hints at a title, so "Just Send me" is refused.
    // "And Send me" passes because "and" is a function word; "Please" is excluded from that
    // exception.
    if (isCapitalizedWord(pb) && lastCharacterIsLetter(p) && !(functionWords().contains(pWord) && pWord != u"please"))
        return false;
    // Still needed after the lead-word test, which ignores punctuation: "to:" passes there as "to"
    // and is refused here.
    if (endsWithCharacterIn(p, u":"))
        return false;
    if (!endsWithCharacterIn(p, u","))
        return true;
    // After a comma, a speech verb means that quoted words begin and keep their capital: "said,
    // Send me" gives false, "then, Send me" gives true.
    return !speechVerbs().contains(pWord);
}

} // namespace sayloft::DeterministicFormat
