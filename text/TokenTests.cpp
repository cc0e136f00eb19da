/*
 * Classifies single tokens and stretches of text: web addresses, abbreviations, number codes,
 * sentence ends, capitalization, and a closing followed by a signature. Most tests walk whole
 * characters (grapheme clusters) and judge each by its first code point, so a mark carrying an
 * accent does not count as the bare mark. They usually narrow the token first, by dropping
 * trailing closers or taking its bare form, and then compare the last character, a fixed word set
 * or a pattern. Inputs are views that stay unchanged; the only state kept between calls is the
 * word sets and patterns, built on first use.
 */
#include "text/TokenTests.h"

#include "text/RegexCache.h"
#include "text/RegexMatch.h"
#include "text/SharedWordSets.h"
#include "text/Text.h"

#include <algorithm>

namespace sayloft::DeterministicFormat {
namespace {

constexpr std::u16string_view addressTrailingMarks = u".,!?;:";

bool isCharacter(std::u16string_view character, char16_t unit)
{
    // The size check comes first: it rejects a mark with a combining accent, and it keeps the
    // index valid when the character is empty.
    return character.size() == 1 && character[0] == unit;
}

bool isNumberCharacter(std::u16string_view character)
{
    return text::isNumber(text::firstCodePoint(character));
}

bool isLetterCharacter(std::u16string_view character)
{
    return text::isLetter(text::firstCodePoint(character));
}

// Drops whole characters from the end while they are one of the given single units.
std::u16string_view trimmingTrailing(std::u16string_view token, std::u16string_view units)
{
    // The cheap unit lookup runs before the grapheme segmentation. The length test then keeps a
    // listed unit that belongs to a longer character, so a cluster is never cut in half.
    while (!token.empty() && units.find(token.back()) != std::u16string_view::npos
        && text::lastCharacterLength(token) == 1)
        token.remove_suffix(1);
    return token;
}

bool allNumbers(const std::vector<std::u16string_view>& characters)
{
    // True for an empty list, so a caller has to check the length as well, as isZipPiece does.
    return std::all_of(characters.begin(), characters.end(), isNumberCharacter);
}

bool isZipPiece(std::u16string_view piece, std::size_t length)
{
    const auto characters = text::characters(piece);
    return characters.size() == length && allNumbers(characters);
}

} // namespace

// Cuts from both ends up to the first and last letter, mark or number and leaves the inside alone:
// "(e.g.)," becomes "e.g". A token without any such code point gives an empty string, because the
// second loop stops at start.
std::u16string bareForm(std::u16string_view token)
{
    std::size_t start = 0;
    while (start < token.size() && !text::isAlphanumeric(text::codePointAt(token, start)))
        start = text::nextCodePointIndex(token, start);
    std::size_t end = token.size();
    while (end > start && !text::isAlphanumeric(text::codePointBefore(token, end)))
        end = text::previousCodePointIndex(token, end);
    return std::u16string(token.substr(start, end - start));
}

std::u16string wordForm(std::u16string_view token)
{
    return text::lowercased(bareForm(token));
}

bool isCloser(char16_t c)
{
    return c == u'"' || c == u'\'' || c == u'\u201D' || c == u'\u2019' || c == u')' || c == u']' || c == u'}';
}

std::u16string_view trimmingTrailingClosers(std::u16string_view token)
{
    // The same seven marks that isCloser accepts; a change to one list belongs in the other too.
    return trimmingTrailing(token, u"\"'\u201D\u2019)]}");
}

const WordSet& topLevelDomains()
{
    // Entries are lower-case and have no dot, because isDomainName looks up the bare last label.
    static const WordSet words{
        u"com", u"net", u"org", u"io", u"app", u"dev", u"ai", u"co", u"me", u"gov", u"edu", u"us", u"uk",
        u"ca", u"au", u"de", u"fr", u"tv", u"fm", u"gg", u"xyz", u"tech", u"info", u"biz", u"site",
        u"online", u"store", u"blog", u"page", u"link", u"live", u"studio", u"design", u"so", u"sh",
        u"cloud", u"email", u"news", u"media", u"band", u"music",
    };
    return words;
}

const WordSet& tidyAbbreviations()
{
    // Entries are lower-case and lack the final dot, since isAbbreviation looks up the wordForm,
    // which has already lost it: "e.g." is found as "e.g".
    static const WordSet words{
        u"a.m", u"p.m", u"etc", u"e.g", u"i.e", u"mr", u"mrs", u"ms", u"dr", u"prof", u"capt", u"rev", u"lt",
        u"sgt", u"col", u"maj", u"gen", u"sen", u"rep", u"gov", u"pres", u"hon", u"st", u"jr", u"sr",
    };
    return words;
}

bool isWebAddress(std::u16string_view token)
{
    const std::u16string_view trimmed = trimmingTrailing(token, addressTrailingMarks);
    // Every form below needs a dot (a domain) or the colon of a scheme; most words have neither,
    // and lower-casing them is the costly part.
    if (trimmed.find_first_of(u".:") == std::u16string_view::npos)
        return false;
    const std::u16string lower = text::lowercased(trimmed);
    const std::u16string_view l = lower;
    if (l.starts_with(u"http://") || l.starts_with(u"https://") || l.starts_with(u"www."))
        return true;
    // Only the part after the first "@" has to be a domain. A second "@" ends up inside a label,
    // where isDomainName rejects it.
    if (const std::size_t at = l.find(u'@'); at != std::u16string_view::npos) {
        if (at == 0)
            return false;
        return isDomainName(l.substr(at + 1));
    }
    // The host is the first piece between slashes that is not empty (the whole text when none is).
    std::u16string_view host = l;
    const std::size_t hostStart = l.find_first_not_of(u'/');
    // Without a later slash, find returns npos and the count becomes huge; substr clamps it to the
    // rest of the text. "example.com/a/b" gives "example.com".
    if (hostStart != std::u16string_view::npos)
        host = l.substr(hostStart, l.find(u'/', hostStart) - hostStart);
    return isDomainName(host);
}

// Expects lower-case text, as isWebAddress passes it, because the last label is looked up in a
// lower-case set.
bool isDomainName(std::u16string_view host)
{
    // split keeps empty pieces, so "a..com" yields an empty label and is turned down below.
    const std::vector<std::u16string> labels = text::split(host, u".");
    if (labels.size() < 2 || !topLevelDomains().contains(labels.back()))
        return false;
    return std::all_of(labels.begin(), labels.end(), [](const std::u16string& label) {
        if (label.empty())
            return false;
        for (std::u16string_view character : text::characters(label)) {
            const char32_t c = text::firstCodePoint(character);
            if (!isCharacter(character, u'-') && !text::isLetter(c) && !text::isNumber(c))
                return false;
        }
        return true;
    });
}

bool endsWithCharacterIn(std::u16string_view token, std::u16string_view units)
{
    const std::u16string_view last = text::lastCharacter(token);
    return last.size() == 1 && units.find(last[0]) != std::u16string_view::npos;
}

bool endsWithTerminalPunctuation(std::u16string_view token)
{
    // Closers go first, so "done.)" is judged by its full stop. A token made only of closers
    // leaves nothing and gives false.
    const std::u16string_view last = text::lastCharacter(trimmingTrailingClosers(token));
    return isCharacter(last, u'.') || isCharacter(last, u'?') || isCharacter(last, u'!') || isCharacter(last, u'\u2026');
}

bool endsWithEllipsis(std::u16string_view token)
{
    const std::u16string_view rest = trimmingTrailingClosers(token);
    if (isCharacter(text::lastCharacter(rest), u'\u2026'))
        return true;
    if (!isCharacter(text::lastCharacter(rest), u'.'))
        return false;
    // Two full stops are enough, so "wait.." counts as well as "wait...". Removing one unit is
    // valid because the last character was just found to be a single full stop.
    return isCharacter(text::lastCharacter(rest.substr(0, rest.size() - 1)), u'.');
}

// Steps back over closing quotes, brackets, spaces and tabs, and returns the first other character
// whole, accents included. Line feeds are not skipped, so text ending in one returns it. Nothing
// is returned for empty text or text made only of skipped marks.
std::optional<std::u16string> lastMeaningfulCharacter(std::u16string_view text)
{
    constexpr std::u16string_view skipped = u"\"'\u201D\u2019)] \t";
    while (!text.empty()) {
        const std::u16string_view last = text::lastCharacter(text);
        if (last.size() != 1 || skipped.find(last[0]) == std::u16string_view::npos)
            return std::u16string(last);
        text.remove_suffix(last.size());
    }
    return std::nullopt;
}

std::optional<std::u16string> firstLetter(std::u16string_view text)
{
    for (std::u16string_view character : text::characters(text)) {
        if (isLetterCharacter(character))
            return std::u16string(character);
    }
    return std::nullopt;
}

bool containsLetter(std::u16string_view text)
{
    const auto characters = text::characters(text);
    return std::any_of(characters.begin(), characters.end(), isLetterCharacter);
}

bool containsUppercase(std::u16string_view text)
{
    const auto characters = text::characters(text);
    return std::any_of(characters.begin(), characters.end(),
        [](std::u16string_view character) { return text::isUppercase(text::firstCodePoint(character)); });
}

// Needs an upper-case first character and a lower-case one somewhere after it: "Hello" and "McD"
// pass, while "I", "USA" and a word behind an opening quote do not.
bool isCapitalizedWord(std::u16string_view text)
{
    const auto characters = text::characters(text);
    if (characters.size() < 2 || !text::isUppercase(text::firstCodePoint(characters[0])))
        return false;
    return std::any_of(characters.begin() + 1, characters.end(),
        [](std::u16string_view character) { return text::isLowercase(text::firstCodePoint(character)); });
}

std::u16string transformingFirstLetter(std::u16string_view token, Casing casing)
{
    std::size_t offset = 0;
    for (std::u16string_view character : text::characters(token)) {
        if (isLetterCharacter(character)) {
            std::u16string result(token.substr(0, offset));
            // Full case mapping can change the length, as "ß" becomes "SS", so the result is put
            // together from pieces instead of being edited in place.
            result += casing == Casing::upper ? text::uppercased(character) : text::lowercased(character);
            result += token.substr(offset + character.size());
            return result;
        }
        // A number before the first letter ends the search, so "3rd" stays as it is, while a
        // leading quote is passed over and "\"hello" becomes "\"Hello".
        if (isNumberCharacter(character))
            return std::u16string(token);
        offset += character.size();
    }
    return std::u16string(token);
}

std::u16string capitalizingFirstLetter(std::u16string_view token)
{
    return transformingFirstLetter(token, Casing::upper);
}

std::u16string quoteCharacters(std::u16string_view token)
{
    std::u16string quotes;
    for (std::u16string_view character : text::characters(token)) {
        if (isCharacter(character, u'"') || isCharacter(character, u'\u201C') || isCharacter(character, u'\u201D'))
            quotes += character;
    }
    return quotes;
}

std::optional<std::size_t> lastWordTokenIndex(const Tokens& tokens)
{
    // Counts down with i one above the index, so the unsigned value never wraps and an empty list
    // skips the loop.
    for (std::size_t i = tokens.size(); i > 0; --i) {
        if (!isBreakToken(tokens[i - 1]))
            return i - 1;
    }
    return std::nullopt;
}

bool isAbbreviation(std::u16string_view token)
{
    const std::u16string_view rest = trimmingTrailingClosers(token);
    if (!isCharacter(text::lastCharacter(rest), u'.'))
        return false;
    const std::u16string word = wordForm(rest);
    if (tidyAbbreviations().contains(word))
        return true;
    // Catches dotted groups outside the word set: "U.S." arrives as "u.s" and matches. A plain
    // "end." arrives as "end", has no inner dot and fails.
    static const icu::RegexPattern* const dottedGroups = regex(u"^(?:\\p{L}{1,4}\\.)+\\p{L}{1,4}$");
    return regex::hasMatch(dottedGroups, word);
}

bool isZipCodeLike(std::u16string_view token)
{
    // The bare form drops surrounding punctuation, so "(12345)," is tested as "12345". The other
    // accepted shape is "12345-6789"; a further hyphen makes three pieces and fails.
    const std::u16string bare = bareForm(token);
    if (isZipPiece(bare, 5))
        return true;
    const std::vector<std::u16string> pieces = text::split(bare, u"-");
    return pieces.size() == 2 && isZipPiece(pieces[0], 5) && isZipPiece(pieces[1], 4);
}

bool endsWithClosingAndSignature(std::u16string_view text)
{
    static const std::u16string pattern = [] {
        // The group keeps the alternatives together when this text is repeated below, and limits
        // case-insensitivity to the phrases. closingPhrases() is inserted as pattern text, so it
        // has to form valid alternatives.
        const std::u16string signOff = u"(?i:" + closingPhrases() + u"|"
            u"Have a (?:great|good|wonderful|nice|lovely|fantastic|safe|relaxing|restful) "
            u"(?:day|evening|night|morning|afternoon|week|weekend|one|trip|flight|holiday|vacation|"
            u"rest of (?:your|the) (?:day|week|weekend|evening|month|year))|Have a good one|"
            u"Enjoy (?:your|the) (?:day|evening|weekend|week|trip|vacation|holiday|"
            u"rest of (?:your|the) (?:day|week|weekend|evening))|Take care|Talk soon|Talk to you soon|"
            u"Talk to you (?:then|later|tomorrow|next week)|Speak soon|Speak to you soon|Chat soon|"
            u"Hope this helps|Hope that helps|Looking forward to it|See you (?:soon|then|there|tomorrow)"
            u"|bye(?:[- ]bye)?|bye for now)";
        // Matches a closing that starts a line, up to four sign-offs in a row, an optional form of
        // address, at most one blank line, and then one to three capitalized words ending the
        // text. "Take care, talk soon,\n\nAnna" matches: two sign-offs, a comma, a blank line and
        // a name. The name part stays outside the case-insensitive groups, so a lower-case last
        // line does not pass as a signature.
        return u"(?:^|\\n)[ \\t]*"
               u"(?:(?i:all right|alright|okay|ok|anyway|so|and)[ ,]+)?"
            + signOff
            + u"(?:(?:[,.!][ \\t]+|[ \\t]+)(?:(?i:and)[ \\t]+)?" + signOff + u"){0,3}"
            + u"(?:,[ \\t]+(?i:bro|brother|dude|man|buddy|bud|mate|pal|sis|fam|guys|everyone|all|team|friend|my friend))?"
            + u"[,.!]?[ \\t]*\\n(?:[ \\t]*\\n)?[ \\t]*\\p{Lu}[\\p{L}\\p{M}'\u2019.-]*"
              u"(?:[ \\t]+\\p{Lu}[\\p{L}\\p{M}'\u2019.-]*){0,2}[ \\t]*$";
    }();
    return regex::hasMatch(pattern, text);
}

} // namespace sayloft::DeterministicFormat
