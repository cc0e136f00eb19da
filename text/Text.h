#pragma once
// UTF-16 text helpers shared by the formatter and the cleanup rules, on ICU alone.
//
// Text is std::u16string; every index and length is in UTF-16 code units. "Character" means an
// extended grapheme cluster; the character classes of a character are those of its first code
// point. Case mapping is full and locale-independent (root locale).
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace sayloft::text {

// --- Boundaries -------------------------------------------------------------------------------

// Invalid UTF-8 becomes U+FFFD; never fails.
std::u16string fromUtf8(std::string_view utf8);
// Lone surrogates become U+FFFD; never fails.
std::string toUtf8(std::u16string_view text);
// Canonical composition (NFC), done once where text enters the formatter or the rules.
std::u16string nfc(std::u16string_view text);

// --- Case mapping (full, root locale: "ß" upper-cases to "SS", never a Turkish i) -----------

std::u16string lowercased(std::u16string_view text);
std::u16string uppercased(std::u16string_view text);
// The first character (grapheme cluster) upper-cased, the rest unchanged.
std::u16string capitalizedFirstLetter(std::u16string_view text);
// The first character lower-cased, the rest unchanged.
std::u16string lowercasedFirstLetter(std::u16string_view text);
// The first character upper-cased and the rest lower-cased; empty stays empty.
std::u16string capitalizedWord(std::u16string_view text);

// False only when no case-insensitive match of the lower-case ASCII word can occur in the text
// (an ICU "(?i)" literal folds fully: the long s, the Kelvin sign or a ligature may match ASCII
// letters, so text holding such characters always may).
bool mayContainIgnoringCase(std::u16string_view text, std::u16string_view lowerAsciiWord);

// --- Code points ------------------------------------------------------------------------------

// The code point starting at index (a lone surrogate is returned as itself); 0 past the end.
char32_t codePointAt(std::u16string_view text, std::size_t index);
// The code point that ends just before index; 0 at the start.
char32_t codePointBefore(std::u16string_view text, std::size_t index);
// Index of the next / previous code point boundary (clamped to [0, size]).
std::size_t nextCodePointIndex(std::u16string_view text, std::size_t index);
std::size_t previousCodePointIndex(std::u16string_view text, std::size_t index);
// Number of UTF-16 units that encode c (1 or 2).
std::size_t utf16Length(char32_t c);
std::vector<char32_t> codePoints(std::u16string_view text);
std::size_t codePointCount(std::u16string_view text);
void appendCodePoint(std::u16string& text, char32_t c);
std::u16string fromCodePoint(char32_t c);

// Whether predicate(code point) holds for every code point of the text; true for empty text.
template <typename Predicate>
bool allCodePoints(std::u16string_view text, Predicate predicate)
{
    for (std::size_t i = 0; i < text.size(); i = nextCodePointIndex(text, i)) {
        if (!predicate(codePointAt(text, i)))
            return false;
    }
    return true;
}

// --- Characters (extended grapheme clusters) -------------------------------------------------

std::size_t graphemeCount(std::u16string_view text);
// Length in UTF-16 units of the first / last character; 0 for empty text.
std::size_t firstCharacterLength(std::u16string_view text);
std::size_t lastCharacterLength(std::u16string_view text);
std::u16string_view firstCharacter(std::u16string_view text);
std::u16string_view lastCharacter(std::u16string_view text);
// Start index of every character, in order.
std::vector<std::size_t> characterStarts(std::u16string_view text);
// Every character, in order, as views into text.
std::vector<std::u16string_view> characters(std::u16string_view text);
// How many characters of the text are exactly `character` (a "?" carrying an accent is not a "?");
// no list of characters is built.
std::size_t countOfCharacter(std::u16string_view text, std::u16string_view character);
// The first code point of a character: its character classes are those of this code point.
inline char32_t firstCodePoint(std::u16string_view character) { return codePointAt(character, 0); }

// --- Character classes of one code point -----------------------------------------------------

bool isLetter(char32_t c);       // general category L
bool isMark(char32_t c);         // general category M
bool isNumber(char32_t c);       // general category N
bool isAlphanumeric(char32_t c); // general categories L, M, N
bool isDigit(char32_t c);        // decimal digit (Nd)
bool isAsciiDigit(char32_t c);   // 0-9
bool isWhitespace(char32_t c);   // White_Space property (includes line feeds)
bool isSpaceOrTab(char32_t c);   // " " or tab
bool isNewline(char32_t c);      // LF, VT, FF, CR, NEL, U+2028, U+2029
bool isUppercase(char32_t c);    // Uppercase property
bool isLowercase(char32_t c);    // Lowercase property
bool isPunctuation(char32_t c);  // general category P

// --- Tests over a whole text ---------------------------------------------------------------

bool containsLetter(std::u16string_view text);
bool containsAlphanumeric(std::u16string_view text);
bool containsUppercase(std::u16string_view text);
bool containsWhitespace(std::u16string_view text);
bool isAllWhitespace(std::u16string_view text); // true for empty text
// The first code point is upper-case / lower-case / a number; false for empty text.
bool startsWithUppercase(std::u16string_view text);
bool startsWithLowercase(std::u16string_view text);
bool startsWithNumber(std::u16string_view text);
// Every code point is a Unicode number (category N); false for empty text.
bool isAllNumeric(std::u16string_view text);
// Every unit is an ASCII digit; false for empty text.
bool isAllAsciiDigits(std::u16string_view text);

// --- Trimming and splitting --------------------------------------------------------------

// Without leading and trailing white space and newlines (White_Space property).
std::u16string trimmedWhitespace(std::u16string_view text);
std::u16string_view trimmedWhitespaceView(std::u16string_view text);
// Without leading and trailing spaces and tabs only.
std::u16string_view trimmedSpacesAndTabsView(std::u16string_view text);
// Pieces between spaces and tabs, empty pieces dropped.
std::vector<std::u16string> splitAtSpacesAndTabs(std::u16string_view text);
// Pieces between white-space characters (White_Space property), empty pieces dropped.
std::vector<std::u16string> splitAtWhitespace(std::u16string_view text);
// Pieces between every occurrence of separator, empty pieces kept.
std::vector<std::u16string> split(std::u16string_view text, std::u16string_view separator);
std::u16string join(const std::vector<std::u16string>& pieces, std::u16string_view separator);
// Every occurrence of from replaced by to, left to right; an empty from changes nothing.
std::u16string replacingAll(std::u16string_view text, std::u16string_view from, std::u16string_view to);
bool contains(std::u16string_view text, std::u16string_view part);

} // namespace sayloft::text
