/*
 * Gives the repair rules one way to read a token list: bounds-checked access, tests on the first
 * or last character of a token, and a backward search for the start of a sentence. The sentence
 * helpers build on the token tests, so what endsSentence accepts decides where a sentence begins.
 * Nothing here changes the list.
 */
#include "rules/repair/SentenceRepairHelpers.h"

#include "text/Text.h"

#include <algorithm>

namespace sayloft::SentenceRepair {

// Signed, so that comparisons with a negative index work; against an unsigned size, -1 would turn
// into a huge value.
Index tokenCount(const Tokens& tokens)
{
    return static_cast<Index>(tokens.size());
}

// The view points into the list and is no longer valid once that token is replaced.
std::u16string_view tokenAt(Index index, const Tokens& tokens)
{
    if (index < 0 || index >= tokenCount(tokens))
        return {};
    return tokens[static_cast<std::size_t>(index)];
}

const std::u16string& wordAt(Index index, const Words& words)
{
    // Static, so the returned reference stays valid after the call.
    static const std::u16string empty;
    if (index < 0 || index >= static_cast<Index>(words.size()))
        return empty;
    return words[static_cast<std::size_t>(index)];
}

std::u16string keyAt(Index index, const Tokens& tokens)
{
    return normalizedWord(tokenAt(index, tokens));
}

bool isBreakAt(Index index, const Tokens& tokens)
{
    if (index < 0 || index >= tokenCount(tokens))
        return false;
    return isBreak(tokens[static_cast<std::size_t>(index)]);
}

bool isBreak(std::u16string_view token)
{
    return token == DeterministicFormat::lineBreakToken || token == DeterministicFormat::paragraphBreakToken;
}

bool endsWith(std::u16string_view text, std::u16string_view suffix)
{
    // The size test comes first, as the subtraction would wrap round for a text shorter than the
    // suffix.
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

bool startsWith(std::u16string_view text, std::u16string_view prefix)
{
    return text.size() >= prefix.size() && text.substr(0, prefix.size()) == prefix;
}

char16_t lastUnit(std::u16string_view text)
{
    return text.empty() ? char16_t(0) : text.back();
}

char32_t firstCodePoint(std::u16string_view text)
{
    return text::codePointAt(text, 0);
}

bool endsWithSingleFullStop(std::u16string_view token)
{
    return endsWith(token, u".") && !endsWith(token, u"..");
}

bool endsWithSentenceMark(std::u16string_view token)
{
    const char16_t last = lastUnit(token);
    return last == u'.' || last == u'?' || last == u'!' || last == u'\u2026';
}

bool endsSentence(std::u16string_view token)
{
    return endsWithSentenceMark(token) || isBreak(token);
}

bool startsWithUppercaseLetter(std::u16string_view word)
{
    return text::startsWithUppercase(word);
}

bool startsWithLowercaseLetter(std::u16string_view word)
{
    return text::startsWithLowercase(word);
}

bool startsWithNumber(std::u16string_view word)
{
    return text::startsWithNumber(word);
}

bool startsWithLetter(std::u16string_view word)
{
    return !word.empty() && text::isLetter(firstCodePoint(word));
}

bool endsWithLetter(std::u16string_view word)
{
    return !word.empty() && text::isLetter(text::codePointBefore(word, word.size()));
}

const WordSet& abbreviationWords()
{
    static const WordSet set = WordSet{u"etc", u"inc", u"vs", u"mr", u"mrs", u"ms", u"dr", u"st", u"jr",
        u"sr", u"no", u"dept", u"approx"};
    return set;
}

Index sentenceStartIndex(Index index, const Tokens& tokens)
{
    if (index <= 0)
        return index;
    // The search starts one before index, so a period on index itself does not count. For "Yes. We
    // left." and index 2, "Yes." at 0 ends a sentence and the result is 1.
    for (Index k = std::min(index, tokenCount(tokens)) - 1; k >= 0; --k) {
        if (endsSentence(tokenAt(k, tokens)))
            return k + 1;
    }
    return 0;
}

Index sentenceWordCount(Index index, const Tokens& tokens)
{
    if (index <= 0)
        return index + 1;
    // In that same example the count is 2 - 1 + 1 = 2.
    return index - sentenceStartIndex(index, tokens) + 1;
}

bool isGreetingLead(Index start, Index end, const Tokens& tokens)
{
    Index k = start;
    const std::u16string word = keyAt(k, tokens);
    if (word == u"good") {
        const std::u16string next = keyAt(k + 1, tokens);
        if (next != u"morning" && next != u"afternoon" && next != u"evening")
            return false;
        ++k;
    } else if (word != u"hi" && word != u"hey" && word != u"hello" && word != u"dear" && word != u"morning") {
        return false;
    }
    if (k >= end || k + 1 == end)
        return true;
    // Starts after the greeting word and leaves out end. "Hi Tom, we left." with end 3 fails at
    // "Tom,", while "Hi Tom." with end 1 has already passed.
    for (Index m = k + 1; m < end; ++m) {
        if (endsWith(tokenAt(m, tokens), u","))
            return false;
    }
    return true;
}

} // namespace sayloft::SentenceRepair
