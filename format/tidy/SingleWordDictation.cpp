/*
 * Decides whether a dictation comes down to one plain word and, if so, gives it the casing and
 * mark of a short answer. normalizeSingleWord drops hesitations, refuses whatever is not a single
 * run of letters, and passes the bare word to decapitalizeWord. Nothing is returned for a refused
 * text, which tidy then handles as ordinary prose.
 */
#include "format/tidy/SingleWordDictation.h"

#include "rules/repair/CasingDecisions.h"
#include "rules/repair/HesitationComma.h"
#include "text/Text.h"
#include "text/TokenTests.h"

#include <algorithm>

namespace sayloft::DeterministicFormat {

// Entries are lower-case, so look up a lower-cased word. "may" and "march" match whatever their
// meaning.
const WordSet& monthAndWeekdayNames()
{
    static const WordSet words{
        u"january", u"february", u"march", u"april", u"may", u"june", u"july", u"august", u"september",
        u"october", u"november", u"december", u"monday", u"tuesday", u"wednesday", u"thursday", u"friday",
        u"saturday", u"sunday",
    };
    return words;
}

bool containsNonLetter(std::u16string_view text)
{
    const std::vector<char32_t> scalars = text::codePoints(text);
    return std::any_of(scalars.begin(), scalars.end(), [](char32_t c) {
        return !text::isLetter(c) && !text::isMark(c) && c != U'\'' && c != U'\u2019';
    });
}

std::u16string decapitalizeWord(std::u16string_view word)
{
    const std::u16string lower = text::lowercased(word);
    // This test comes before the length check, which would return a one-letter word such as "i"
    // unchanged.
    if (firstPersonWords().contains(lower))
        return text::capitalizedFirstLetter(word);
    const std::vector<std::u16string_view> characters = text::characters(word);
    if (characters.size() < 2)
        return std::u16string(word);
    if (monthAndWeekdayNames().contains(lower))
        return text::capitalizedFirstLetter(word);
    // A capital after the first character marks "NASA" or "iPhone", which lowering the first
    // letter would spoil; "Yes" has none and becomes "yes".
    const bool laterUppercase = std::any_of(characters.begin() + 1, characters.end(),
        [](std::u16string_view character) { return text::isUppercase(text::firstCodePoint(character)); });
    if (laterUppercase)
        return std::u16string(word);
    return text::lowercasedFirstLetter(word);
}

std::optional<std::u16string> normalizeSingleWord(std::u16string_view input)
{
    const std::u16string_view trimmed = text::trimmedWhitespaceView(input);
    // The split below cuts only at spaces and tabs, so a line break would otherwise stay inside a
    // piece.
    if (trimmed.empty() || trimmed.find_first_of(u"\n\r") != std::u16string_view::npos)
        return std::nullopt;
    std::vector<std::u16string> pieces = text::splitAtSpacesAndTabs(trimmed);
    // "um, yes" leaves one piece and goes on; "um" alone leaves none and is refused.
    std::erase_if(pieces, [](const std::u16string& piece) { return hesitationWords().contains(wordForm(piece)); });
    if (pieces.size() != 1)
        return std::nullopt;
    const std::u16string& w = pieces.front();
    const std::u16string c = bareForm(w);
    if (c.empty() || isWebAddress(w) || !containsLetter(c) || containsNonLetter(c))
        return std::nullopt;
    std::u16string result = decapitalizeWord(c);
    // The bare form has passed the letters-only test, so it holds no mark: "Really?" gets its "?"
    // back once, while the period of "Yes." stays off.
    const std::u16string_view last = text::lastCharacter(w);
    if (last == u"?" || last == u"!")
        result += last;
    return result;
}

} // namespace sayloft::DeterministicFormat
