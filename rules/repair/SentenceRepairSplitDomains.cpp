/*
 * Finds a word ending in a full stop that is followed by a known domain ending, and merges the two
 * into one token if the words before announce a web address. The pass goes left to right and tests
 * the shape of both tokens before looking back for the cue. That look-back covers at most three
 * tokens and reads the input list, not the output, so earlier merges can't shift its indexes. The
 * sentence mark after the ending is carried over to the merged token.
 */
#include "rules/repair/SentenceRepairSplitDomains.h"

#include "text/Text.h"

namespace sayloft::SentenceRepair {
namespace {

// Callers check that the index is not before the start of the list.
std::u16string lowercasedAt(Index index, const Tokens& tokens)
{
    return text::lowercased(tokenAt(index, tokens));
}

bool isCheckVerb(std::u16string_view word)
{
    return word == u"check" || word == u"checking" || word == u"checked";
}

// At least three characters, each a lower-case letter, a number or "-", starting with a letter.
bool isDomainNameWord(std::u16string_view name)
{
    if (text::graphemeCount(name) < 3 || !startsWithLetter(name))
        return false;
    // A capital letter fails the test, so "visit Example. com." stays as two tokens.
    return text::allCodePoints(name, [](char32_t c) {
        return (text::isLetter(c) && text::isLowercase(c)) || text::isNumber(c) || c == U'-';
    });
}

// The leading run of letters of a token.
std::size_t leadingLettersLength(std::u16string_view token)
{
    std::size_t i = 0;
    // Steps by whole code points so the cut never falls inside a surrogate pair; the result is in
    // UTF-16 units, ready for substr.
    while (i < token.size() && text::isLetter(text::codePointAt(token, i)))
        i = text::nextCodePointIndex(token, i);
    return i;
}

} // namespace

const WordSet& spokenDomainEndings()
{
    static const WordSet set = WordSet{u"ai", u"io", u"com", u"net", u"org"};
    return set;
}

const WordSet& webAddressCueWords()
{
    static const WordSet set = WordSet{u"visit", u"called", u"named", u"via"};
    return set;
}

const WordSet& nonNameWords()
{
    static const WordSet set = WordSet{u"on", u"in", u"at", u"to", u"for", u"of", u"with", u"about",
        u"from", u"into", u"up", u"out", u"off", u"over", u"down", u"it", u"this", u"that", u"them", u"us",
        u"me", u"him", u"her", u"you", u"there", u"here", u"all", u"is", u"are", u"was", u"were", u"be", u"do",
        u"does", u"did", u"so", u"too", u"now", u"a", u"an", u"the", u"my", u"your", u"our", u"his", u"their",
        u"its", u"one", u"two", u"three", u"some", u"many", u"few", u"several", u"every", u"each", u"no",
        u"any", u"more", u"most", u"other", u"another"};
    return set;
}

std::optional<std::u16string> spokenDomainEnding(std::u16string_view token, bool allowBare)
{
    const std::size_t lettersLength = leadingLettersLength(token);
    const std::u16string_view letters = token.substr(0, lettersLength);
    const std::u16string_view rest = token.substr(lettersLength);
    std::u16string lower = text::lowercased(letters);
    // This also turns away a token that starts with no letter, so the case tests below have
    // letters to look at.
    if (!spokenDomainEndings().contains(lower))
        return std::nullopt;
    const bool allLower = text::allCodePoints(letters, [](char32_t c) { return text::isLowercase(c); });
    const bool allUpper = text::allCodePoints(letters, [](char32_t c) { return text::isUppercase(c); });
    if (!allLower && !allUpper)
        return std::nullopt; // "Com"
    // The rest must match exactly: "com." passes, while "com," and "com.au" do not.
    if (rest == u"." || rest == u"?" || rest == u"!" || (allowBare && rest.empty()))
        return lower;
    return std::nullopt;
}

// With the name at j, the cue may be at j - 1 ("visit acme."), at j - 2 and j - 1 ("check out
// acme."), or one place earlier when a plain word stands between ("called simply acme.").
bool hasWebAddressCue(Index j, const Tokens& tokens)
{
    if (j < 1)
        return false;
    const std::u16string w = lowercasedAt(j - 1, tokens);
    if (webAddressCueWords().contains(w))
        return true;
    if (w == u"out" && j >= 2 && isCheckVerb(lowercasedAt(j - 2, tokens)))
        return true;
    if (j < 2)
        return false;
    // One plain word may stand between the cue and the name.
    const std::u16string_view raw = tokenAt(j - 1, tokens);
    // The word between must be bare lower-case letters, so a comma or full stop on it breaks the
    // link to the cue. Function words are refused too: "visit the acme." has no cue.
    if (raw.empty() || !text::allCodePoints(raw, [](char32_t c) { return text::isLetter(c) && text::isLowercase(c); })
        || nonNameWords().contains(w))
        return false;
    if (webAddressCueWords().contains(lowercasedAt(j - 2, tokens)))
        return true;
    // The last form needs three tokens before the name: "check", "out" and the plain word.
    if (j == 2)
        return false;
    return lowercasedAt(j - 2, tokens) == u"out" && isCheckVerb(lowercasedAt(j - 3, tokens));
}

Tokens rejoinSplitDomains(Tokens tokens)
{
    if (tokens.size() < 2)
        return tokens;
    const Index count = tokenCount(tokens);
    // Started at the first merge: most dictations have none and keep their list as it is. The
    // cue test reads the words before the name, so the given list stays whole until the end.
    Tokens result;
    bool merged = false;
    Index i = 0;
    while (i < count) {
        // These views point into tokens, so the loop must not change that list while it runs.
        const std::u16string_view cur = tokenAt(i, tokens);
        if (i >= 1 && i + 1 < count && endsWithSingleFullStop(cur)) {
            // A bare ending with no mark is accepted only as the last token, where the dictation
            // may simply have stopped.
            const std::optional<std::u16string> ending = spokenDomainEnding(tokenAt(i + 1, tokens), i + 1 == count - 1);
            const std::u16string_view name = cur.substr(0, cur.size() - 1);
            if (ending && isDomainNameWord(name) && !nonNameWords().contains(name)
                && !abbreviationWords().contains(name) && hasWebAddressCue(i, tokens)) {
                if (!merged) {
                    result.reserve(tokens.size());
                    // Nothing has merged yet, so the first i tokens are copied exactly as they
                    // were.
                    result.assign(tokens.begin(), tokens.begin() + i);
                    merged = true;
                }
                const std::u16string_view next = tokenAt(i + 1, tokens);
                std::u16string joined(name);
                joined += u'.';
                joined += *ending;
                // Keeps the mark that followed the ending: "acme." and "com?" give "acme.com?". A
                // bare ending adds nothing.
                joined += next.substr(leadingLettersLength(next));
                result.push_back(std::move(joined));
                // Skips the ending as well, since it is now part of the merged token.
                i += 2;
                continue;
            }
        }
        if (merged)
            result.emplace_back(cur);
        ++i;
    }
    if (!merged)
        return tokens;
    return result;
}

} // namespace sayloft::SentenceRepair
