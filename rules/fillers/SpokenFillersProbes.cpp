/*
 * Answers small questions about the words near a position, such as whether a verb, a question or a
 * correction is close. Most probes cut a short window, split it at blanks and newlines and look
 * the word keys up in the sets, which bounds the work for each filler. Marks stay on the raw
 * words, because they show where clauses end, and are trimmed only for the key. The repeat check
 * keeps empty pieces as well, since it turns piece lengths back into a text range. Returned views
 * point into the caller's text.
 */
#include "rules/fillers/SpokenFillersProbes.h"

#include <algorithm>

#include "rules/fillers/SpokenFillerWords.h"
#include "text/Text.h"

namespace sayloft::SpokenFillers {
namespace {

// The windows are in UTF-16 units and may cut the word at their far edge; the word nearest to the
// position is whole unless it is longer than the window.
constexpr std::size_t shortWindow = 24;
constexpr std::size_t wordWindow = 40;
constexpr std::size_t verbWindow = 120;
constexpr std::size_t repeatWindow = 120;
constexpr std::size_t clauseWindow = 160;

constexpr std::u16string_view keyTrimCharacters = u".,!?;:\u2026\"\u201C\u201D";
// Has no quotation marks, unlike the key set, so a quoted word fails the letters test and is not
// taken for a repeat.
constexpr std::u16string_view repeatTrimCharacters = u".,!?;:\u2026";

bool isWordSeparator(char16_t c)
{
    return c == u' ' || c == u'\t' || text::isNewline(c);
}

std::u16string_view trimmed(std::u16string_view word, std::u16string_view characters)
{
    const std::size_t first = word.find_first_not_of(characters);
    if (first == std::u16string_view::npos)
        return {};
    const std::size_t last = word.find_last_not_of(characters);
    return word.substr(first, last - first + 1);
}

// Characters of a key: keys are nearly always ASCII, where units and characters agree.
std::size_t characterCount(std::u16string_view key)
{
    const bool ascii = std::all_of(key.begin(), key.end(), [](char16_t c) { return c < 0x80; });
    return ascii ? key.size() : text::graphemeCount(key);
}

bool isClauseVerbKey(std::u16string_view key)
{
    // Judged by spelling: "used" passes with four characters, "red" does not.
    return clauseVerbs().contains(key) || (key.ends_with(u"ed") && characterCount(key) >= 4);
}

bool isLettersAndApostrophes(std::u16string_view word)
{
    // Refusing the empty word keeps the empty piece between two blanks from counting as a repeated
    // word.
    if (word.empty())
        return false;
    for (std::size_t index = 0; index < word.size(); index = text::nextCodePointIndex(word, index)) {
        const char32_t c = text::codePointAt(word, index);
        if (c != U'\'' && c != U'\u2019' && !text::isLetter(c))
            return false;
    }
    return true;
}

// Pieces between blanks, tabs and newlines, empty pieces kept ("a  b" gives "a", "", "b").
std::vector<std::u16string_view> piecesKeepingEmpty(std::u16string_view text)
{
    std::vector<std::u16string_view> pieces;
    std::size_t start = 0;
    // Runs one step past the last unit to close the final piece, so empty text gives one empty
    // piece.
    for (std::size_t index = 0; index <= text.size(); ++index) {
        if (index == text.size() || isWordSeparator(text[index])) {
            pieces.push_back(text.substr(start, index - start));
            start = index + 1;
        }
    }
    return pieces;
}

// The last `count` words ending at or before `end`, in text order; scans back only as far as needed.
std::vector<std::u16string_view> lastWordsBefore(std::u16string_view text, std::size_t end, std::size_t count)
{
    std::vector<std::u16string_view> words;
    std::size_t index = std::min(end, text.size());
    while (index > 0 && words.size() < count) {
        while (index > 0 && isWordSeparator(text[index - 1]))
            --index;
        const std::size_t wordEnd = index;
        while (index > 0 && !isWordSeparator(text[index - 1]))
            --index;
        // Blanks at the start of the text leave an empty word, which is dropped.
        if (wordEnd > index)
            words.push_back(text.substr(index, wordEnd - index));
    }
    // The words were collected from the end backwards.
    std::reverse(words.begin(), words.end());
    return words;
}

} // namespace

bool endsWithAny(std::u16string_view word, std::u16string_view marks)
{
    // Comparing the last unit is enough as long as each mark is a single UTF-16 unit.
    return !word.empty() && marks.find(word.back()) != std::u16string_view::npos;
}

std::u16string wordKey(std::u16string_view word)
{
    // A quoted “Don’t,” becomes "don't". The trimmed view points into this local string, so the
    // return has to copy it.
    const std::u16string folded = text::replacingAll(text::lowercased(word), u"\u2019", u"'");
    return std::u16string(trimmed(folded, keyTrimCharacters));
}

std::u16string_view windowBefore(std::u16string_view text, std::size_t position, std::size_t units)
{
    const std::size_t end = std::min(position, text.size());
    const std::size_t start = end > units ? end - units : 0;
    return text.substr(start, end - start);
}

std::u16string_view windowAfter(std::u16string_view text, std::size_t position, std::size_t units)
{
    // A position at or past the end gives an empty window; substr would throw for one past it.
    if (position >= text.size())
        return {};
    return text.substr(position, std::min(units, text.size() - position));
}

std::vector<std::u16string_view> fillerWords(std::u16string_view text)
{
    std::vector<std::u16string_view> words;
    for (std::u16string_view piece : piecesKeepingEmpty(text)) {
        if (!piece.empty())
            words.push_back(piece);
    }
    return words;
}

bool isOutsideProtectedRanges(const TextRange& range, const TextRanges& spans)
{
    return !intersectsAny(range, spans);
}

bool leadingCorrectionFollows(std::u16string_view text, std::size_t position)
{
    const std::vector<std::u16string_view> words = fillerWords(windowAfter(text, position, shortWindow));
    if (words.empty())
        return false;
    const std::u16string w0 = wordKey(words[0]);
    if (w0 == u"no" || w0 == u"wait" || w0 == u"scratch" || w0 == u"correction")
        return true;
    if (w0 == u"i" && words.size() >= 2)
        return wordKey(words[1]) == u"meant";
    if (w0 == u"let" && words.size() >= 3)
        return wordKey(words[1]) == u"me" && wordKey(words[2]) == u"correct";
    return false;
}

bool correctionCueFollows(std::u16string_view text, std::size_t position)
{
    const std::vector<std::u16string_view> words = fillerWords(windowAfter(text, position, shortWindow));
    if (words.empty())
        return false;
    const std::u16string w0 = wordKey(words[0]);
    if (correctionCueWords().contains(w0))
        return true;
    if (w0 == u"i" && words.size() >= 2) {
        const std::u16string w1 = wordKey(words[1]);
        return w1 == u"mean" || w1 == u"meant";
    }
    return false;
}

std::u16string wordKeyBefore(std::u16string_view text, std::size_t position)
{
    const std::vector<std::u16string_view> words = fillerWords(windowBefore(text, position, wordWindow));
    // Given the start of a word, this is the word in front of it.
    return words.empty() ? std::u16string() : wordKey(words.back());
}

std::u16string wordKeyAfter(std::u16string_view text, std::size_t position)
{
    const std::vector<std::u16string_view> words = fillerWords(windowAfter(text, position, wordWindow));
    return words.empty() ? std::u16string() : wordKey(words.front());
}

bool questionAhead(std::u16string_view text, std::size_t position)
{
    // The first sentence mark or newline decides, and commas are passed over. A window without
    // either counts as no question.
    for (char16_t c : windowAfter(text, position, clauseWindow)) {
        if (c == u'?')
            return true;
        if (c == u'.' || c == u'!' || c == u'\u2026' || c == u'\n')
            return false;
    }
    return false;
}

bool tagQuestionAhead(std::u16string_view text, std::size_t position)
{
    bool previousEndedClause = false;
    for (std::u16string_view word : fillerWords(windowAfter(text, position, clauseWindow))) {
        // The tag must be one word right behind a clause mark: "here, right?" passes, "is he
        // right?" does not.
        if (word.find(u'?') != std::u16string_view::npos)
            return previousEndedClause && tagQuestionWords().contains(wordKey(word));
        if (endsWithAny(word, u".!\u2026"))
            return false;
        // Set after the tests, so that they see the mark of the word before.
        previousEndedClause = endsWithAny(word, u",;:");
    }
    return false;
}

bool verbBefore(std::u16string_view text, std::size_t position)
{
    // Callers pass the end of the previous word, so the comma that starts the filler run is
    // outside the window and does not end the search.
    const std::vector<std::u16string_view> words = fillerWords(windowBefore(text, position, verbWindow));
    const std::size_t examined = std::min<std::size_t>(12, words.size());
    for (std::size_t offset = 1; offset <= examined; ++offset) {
        const std::u16string_view word = words[words.size() - offset];
        // Checked before the verb, so a verb with a mark behind it belongs to an earlier clause
        // and does not count.
        if (endsWithAny(word, u",.!?;:\u2026"))
            return false;
        if (isClauseVerbKey(wordKey(word)))
            return true;
    }
    return false;
}

bool directQuestionAhead(std::u16string_view text, std::size_t position)
{
    bool newClauseMayStart = false;
    for (std::u16string_view word : fillerWords(windowAfter(text, position, clauseWindow))) {
        if (newClauseMayStart) {
            const std::u16string key = wordKey(word);
            // A finite verb that opens a later clause claims the question for it: "is good, is
            // it?" gives false, while "is he coming, or not?" gives true.
            if (finiteVerbs().contains(key))
                return false;
            // A conjunction keeps the clause start open for one more word, so "fine, and is he
            // coming?" is caught as well.
            newClauseMayStart = key == u"and" || key == u"or" || key == u"but";
        }
        if (word.find(u'?') != std::u16string_view::npos)
            return true;
        if (endsWithAny(word, u".!\u2026"))
            return false;
        if (endsWithAny(word, u",;:"))
            newClauseMayStart = true;
    }
    return false;
}

bool finiteVerbAhead(std::u16string_view text, std::size_t position)
{
    const std::vector<std::u16string_view> words = fillerWords(windowAfter(text, position, clauseWindow));
    const std::size_t examined = std::min<std::size_t>(5, words.size());
    for (std::size_t index = 0; index < examined; ++index) {
        // Tested before the mark, so a verb that closes its clause still counts.
        if (finiteVerbs().contains(wordKey(words[index])))
            return true;
        if (endsWithAny(words[index], u".,!?;:\u2026"))
            return false;
    }
    return false;
}

RepeatCheck repeatedPhraseAfterFiller(std::u16string_view text, std::size_t beforeEnd, std::size_t afterStart)
{
    const std::vector<std::u16string_view> before = lastWordsBefore(text, beforeEnd, 4);
    const std::vector<std::u16string_view> after = piecesKeepingEmpty(windowAfter(text, afterStart, repeatWindow));

    for (std::size_t k = std::min<std::size_t>(4, before.size()); k >= 1; --k) {
        if (after.size() < k)
            continue;
        const std::size_t firstBefore = before.size() - k;
        bool repeated = true;
        for (std::size_t i = 0; i < k && repeated; ++i) {
            const std::u16string_view said = before[firstBefore + i];
            const std::u16string_view again = trimmed(after[i], repeatTrimCharacters);
            // The earlier word is compared with its marks still on, so a repeat cannot reach back
            // across a comma. The later one is trimmed, so a repeat with a mark is found but may
            // be refused below.
            repeated = isLettersAndApostrophes(said) && isLettersAndApostrophes(again) && wordKey(said) == wordKey(again);
        }
        if (!repeated)
            continue;

        const RepeatCheck notRemovable{RepeatCheck::Kind::notRemovable, {}};
        // No more than four words are compared, so the repeat could be longer than what was seen.
        if (k == 4)
            return notRemovable;
        // Without a further piece the repeat ends the window, and nothing is known to continue the
        // sentence.
        if (!repeatableFunctionWords().contains(wordKey(before.back())) || after.size() <= k)
            return notRemovable;
        // Cutting the last repeated word would take its punctuation along.
        if (trimmed(after[k - 1], repeatTrimCharacters).size() != after[k - 1].size())
            return notRemovable;
        std::size_t end = afterStart + (k - 1);
        for (std::size_t i = 0; i < k; ++i)
            end += after[i].size();
        const std::size_t repeatEnd = end;
        // The blanks go too, because the join already puts one after the previous word.
        while (end < text.size() && (text[end] == u' ' || text[end] == u'\t'))
            ++end;
        // A newline follows directly, so the repeat ends its line and is left in place.
        if (end == repeatEnd)
            return notRemovable;
        return RepeatCheck{RepeatCheck::Kind::removable, TextRange{afterStart, end - afterStart}};
    }
    // The default value means no repeat, and the decision goes on to look for a correction.
    return {};
}

} // namespace sayloft::SpokenFillers
