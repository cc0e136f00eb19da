/*
 * Rewrites a token list in one left-to-right pass, copying ordinary tokens and turning spoken
 * commands into break tokens or into marks glued to an earlier output word. Decisions compare
 * trimmed, lower-cased keys, so capitals and punctuation on the spoken words do not hide them.
 * Breaks are tried before marks, and lists of neighbouring words decide whether "period", "comma"
 * or "new line" is meant as a noun and stays. The input is left untouched; the growing output and
 * the index of its last word carry the state.
 */
#include "rules/punctuation/SpokenPunctuation.h"

#include "text/Text.h"
#include "text/TokenTests.h"

#include <algorithm>

namespace sayloft::SpokenPunctuation {
namespace {

using Index = std::ptrdiff_t;

std::u16string keyAt(Index index, const Tokens& tokens)
{
    // An index outside the list gives an empty key, which matches none of the word lists, so
    // callers can look one, two or three tokens ahead without bounds checks of their own.
    if (index < 0 || index >= static_cast<Index>(tokens.size()))
        return {};
    return tokenKey(tokens[static_cast<std::size_t>(index)]);
}

// Index of the last word token, or -1.
Index lastWordIndex(const Tokens& tokens)
{
    for (Index i = static_cast<Index>(tokens.size()) - 1; i >= 0; --i) {
        if (!DeterministicFormat::isBreakToken(tokens[static_cast<std::size_t>(i)]))
            return i;
    }
    return -1;
}

bool isReplaceableMark(char16_t c)
{
    return c == u'.' || c == u',' || c == u'?' || c == u'!' || c == u';' || c == u':';
}

void attachMarkTo(std::u16string& token, std::u16string_view mark)
{
    // At most one old mark is removed. "end." has its first full stop at the last index, so it is
    // popped; "U.S." has one at index 1, so its final stop stays. A token with no full stop also
    // passes, because find then returns the largest possible value.
    if (!token.empty() && isReplaceableMark(token.back())
        && token.find(u'.', 0) >= token.size() - 1) // no full stop before the last character
        token.pop_back();
    token.append(mark);
}

// A count as a sequence item takes it: digits, or "one" to "twenty".
bool isCount(std::u16string_view key)
{
    static const std::unordered_set<std::u16string_view> words = {u"one", u"two", u"three", u"four", u"five",
        u"six", u"seven", u"eight", u"nine", u"ten", u"eleven", u"twelve", u"thirteen", u"fourteen", u"fifteen",
        u"sixteen", u"seventeen", u"eighteen", u"nineteen", u"twenty"};
    // The empty test comes first because all_of is true for an empty range, and a missing token
    // must not pass for a count.
    if (!key.empty() && std::all_of(key.begin(), key.end(), [](char16_t c) { return c >= u'0' && c <= u'9'; }))
        return true;
    return words.contains(key);
}

// The continuation words that name a sequence's items, so a count after them is the next item.
bool countsItems(std::u16string_view key)
{
    static const std::unordered_set<std::u16string_view> words = {u"item", u"items", u"number", u"numbers"};
    return words.contains(key);
}

} // namespace

std::u16string tokenKey(std::u16string_view token)
{
    return DeterministicFormat::wordForm(token);
}

const std::unordered_map<std::u16string, std::u16string>& markWords()
{
    static const std::unordered_map<std::u16string, std::u16string> table = {
        {u"period", u"."},
        {u"comma", u","},
    };
    return table;
}

const std::unordered_set<std::u16string>& nounLeadWords()
{
    static const std::unordered_set<std::u16string> set = {u"a", u"the", u"this", u"that", u"what", u"which",
        u"grace", u"time", u"trial", u"waiting", u"rest", u"cooling", u"probationary", u"short", u"long", u"of",
        u"pay", u"billing", u"oxford", u"serial", u"no", u"any", u"my", u"her", u"his", u"your", u"our",
        u"their", u"its", u"warranty", u"notice", u"review", u"reporting", u"accounting", u"vesting",
        u"holding", u"lookback", u"benefit", u"coverage", u"menstrual", u"recovery", u"incubation",
        u"orientation", u"probation", u"settlement", u"lease", u"election", u"enrollment", u"honeymoon"};
    return set;
}

const std::unordered_set<std::u16string>& breakContinuationWords()
{
    static const std::unordered_set<std::u16string> set = {u"of", u"item", u"items", u"for", u"in", u"on",
        u"style", u"number", u"numbers", u"spacing"};
    return set;
}

bool continuesBreakWordsAsNoun(std::u16string_view next, std::u16string_view afterNext)
{
    if (!breakContinuationWords().contains(std::u16string(next)))
        return false;
    // "new line item two" gives "item" and "two", so the words are a break; "new line item" at the
    // end of the list gives "item" and an empty key, so they are a noun.
    return !(countsItems(next) && isCount(afterNext));
}

const std::unordered_set<std::u16string>& breakNounLeadWords()
{
    static const std::unordered_set<std::u16string> set = {u"a", u"an", u"the", u"another", u"each", u"every",
        u"my", u"your", u"our", u"their"};
    return set;
}

std::optional<std::u16string> breakMarker(std::ptrdiff_t index, const Tokens& tokens)
{
    if (index < 0 || index + 1 >= static_cast<Index>(tokens.size()))
        return std::nullopt;
    if (keyAt(index, tokens) != u"new")
        return std::nullopt;
    const std::u16string w1 = keyAt(index + 1, tokens);
    if (w1 != u"line" && w1 != u"paragraph")
        return std::nullopt;
    if (continuesBreakWordsAsNoun(keyAt(index + 2, tokens), keyAt(index + 3, tokens)))
        return std::nullopt;
    if (index > 0) {
        // "a new paragraph" is a noun; "that. new paragraph" is the break after a sentence.
        const std::u16string& before = tokens[static_cast<std::size_t>(index - 1)];
        // Equal sizes mean the word before carries no punctuation of its own: "the new line" is a
        // noun, while "the, new line" still breaks.
        if (DeterministicFormat::bareForm(before).size() == before.size() && breakNounLeadWords().contains(tokenKey(before)))
            return std::nullopt;
    }
    return w1 == u"line" ? DeterministicFormat::lineBreakToken : DeterministicFormat::paragraphBreakToken;
}

bool containsWordToken(const Tokens& tokens)
{
    return lastWordIndex(tokens) >= 0;
}

void attachMark(std::u16string_view mark, Tokens& tokens)
{
    const Index last = lastWordIndex(tokens);
    // A list with only break tokens, or none at all, is left as it was.
    if (last >= 0)
        attachMarkTo(tokens[static_cast<std::size_t>(last)], mark);
}

std::u16string lastWordKey(const Tokens& tokens)
{
    const Index last = lastWordIndex(tokens);
    return last >= 0 ? tokenKey(tokens[static_cast<std::size_t>(last)]) : std::u16string();
}

Tokens apply(const Tokens& tokens)
{
    Tokens output;
    output.reserve(tokens.size());
    // Tracked as the output grows, so a long run of breaks is never searched again per mark.
    Index lastWord = -1;
    // Must run only when lastWord is not -1, since the index is used unchecked; the test around
    // the mark branches below ensures this.
    const auto attach = [&](std::u16string_view mark) {
        attachMarkTo(output[static_cast<std::size_t>(lastWord)], mark);
    };

    const Index count = static_cast<Index>(tokens.size());
    Index i = 0;
    while (i < count) {
        // breakMarker looks back at the input rather than the output, so in "new line new line"
        // the second pair sees "line" before it and becomes a break too. lastWord is not moved
        // here, so in "hello new line period" the full stop lands on "hello", ahead of the break.
        if (std::optional<std::u16string> marker = breakMarker(i, tokens)) {
            output.push_back(std::move(*marker));
            i += 2;
            continue;
        }
        const std::u16string k = keyAt(i, tokens);
        // With no word yet there is nothing to carry a mark, so a leading "period" or "comma" is
        // copied as an ordinary word and can itself take the next mark.
        if (lastWord >= 0) {
            // The two-word marks skip the noun test that "period" and "comma" go through below.
            // Both spoken tokens are consumed, along with any punctuation they carried.
            if (k == u"question" && keyAt(i + 1, tokens) == u"mark") {
                attach(u"?");
                i += 2;
                continue;
            }
            if (k == u"exclamation") {
                const std::u16string k1 = keyAt(i + 1, tokens);
                if (k1 == u"point" || k1 == u"mark") {
                    attach(u"!");
                    i += 2;
                    continue;
                }
            }
            // The noun test uses the last word already in the output: after "grace", "period"
            // stays a word, while after "end" it gives "end.". A second "period" then replaces the
            // first full stop, so the mark is not doubled.
            const auto mark = markWords().find(k);
            if (mark != markWords().end()
                && !nounLeadWords().contains(tokenKey(output[static_cast<std::size_t>(lastWord)]))) {
                attach(mark->second);
                i += 1;
                continue;
            }
        }
        const std::u16string& token = tokens[static_cast<std::size_t>(i)];
        output.push_back(token);
        if (!DeterministicFormat::isBreakToken(token))
            lastWord = static_cast<Index>(output.size()) - 1;
        i += 1;
    }
    return output;
}

} // namespace sayloft::SpokenPunctuation
