/*
 * Finds the tokens at which sentences start, by testing how each token before them ends. The
 * closing quotes and brackets at a token's end are counted first, and the character before that
 * run decides, so both sentence-mark tests rest on the same count. Abbreviations and initials are
 * sorted out only in the index search; the single-token tests look at shape alone.
 */
#include "format/common/SentenceStartTokens.h"

#include "format/common/LayoutTokens.h"
#include "text/Text.h"
#include "text/WordSet.h"

#include <string>

namespace sayloft::DeterministicFormat {
namespace {

// The abbreviations after which a full stop ends no sentence.
const WordSet& sentenceAbbreviations()
{
    // Entries keep their full stop because the whole lower-cased token is looked up.
    static const WordSet words{
        u"mr.", u"mrs.", u"ms.", u"dr.", u"prof.", u"e.g.", u"i.e.", u"etc.", u"a.m.", u"p.m.",
    };
    return words;
}

bool isClosingQuoteOrBracket(char16_t c)
{
    return c == u'"' || c == u'\'' || c == u'\u2019' || c == u'\u201D' || c == u')' || c == u']';
}

bool isSentenceMark(char16_t c) { return c == u'.' || c == u'!' || c == u'?'; }

// The number of closing quotes and brackets the token ends with.
std::size_t closingRun(std::u16string_view token)
{
    std::size_t run = 0;
    // A token made only of closing characters gives a run as long as itself, which
    // endsWithMarkAfterRun then rejects before indexing.
    while (run < token.size() && isClosingQuoteOrBracket(token[token.size() - 1 - run]))
        ++run;
    return run;
}

bool endsWithMarkAfterRun(std::u16string_view token, std::size_t run)
{
    return run < token.size() && isSentenceMark(token[token.size() - 1 - run]);
}

} // namespace

bool tokenEndsSentence(std::u16string_view token)
{
    return endsWithMarkAfterRun(token, closingRun(token));
}

bool endsWithClosedSentenceMark(std::u16string_view token)
{
    const std::size_t run = closingRun(token);
    return run > 0 && endsWithMarkAfterRun(token, run);
}

bool isSingleLetterInitial(std::u16string_view token)
{
    if (token.empty() || token.back() != u'.')
        return false;
    const std::u16string_view letter = token.substr(0, token.size() - 1);
    // The size is compared in code points, so a letter stored as a surrogate pair still counts as
    // one.
    return !letter.empty() && text::nextCodePointIndex(letter, 0) == letter.size() && text::isLetter(text::codePointAt(letter, 0));
}

bool firstLetterIsLowercase(std::u16string_view token)
{
    for (std::size_t i = 0; i < token.size(); i = text::nextCodePointIndex(token, i)) {
        const char32_t c = text::codePointAt(token, i);
        if (text::isLetter(c))
            return text::isLowercase(c);
    }
    return false;
}

std::vector<int> sentenceStartTokenIndices(std::u16string_view text)
{
    const LayoutTokens tokens(text);
    std::vector<int> starts;
    // The last token has no successor to report. Writing i + 1 < size also keeps an empty text
    // from wrapping below zero.
    for (std::size_t i = 0; i + 1 < tokens.size(); ++i) {
        const std::u16string_view token = tokens.token(i);
        if (sentenceAbbreviations().contains(text::lowercased(token)) || isSingleLetterInitial(token))
            continue;
        if (tokenEndsSentence(token))
            starts.push_back(static_cast<int>(i + 1));
    }
    return starts;
}

} // namespace sayloft::DeterministicFormat
