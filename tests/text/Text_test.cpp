/*
 * Pins the Unicode text helpers: conversion at the UTF-8 boundary, case mapping, stepping,
 * counting, classifying, trimming and splitting. Text is held as UTF-16, and the helpers work at
 * three levels that must not be mixed up: indices count units, the class tests read code points,
 * and a "character" is a whole grapheme cluster. Most tests therefore use surrogate pairs,
 * combining marks or empty text, where these levels give different answers.
 */
#include "text/Text.h"

#include <gtest/gtest.h>

#include <unicode/locid.h>
#include <unicode/unistr.h>

namespace sayloft::text {
namespace {

TEST(Text, Utf8BoundaryReplacesInvalidBytesAndLoneSurrogates)
{
    EXPECT_EQ(fromUtf8("caf\xC3\xA9"), u"café");
    // The literal is split because "b" is a hex digit and would otherwise be read as part of the
    // \xFF escape.
    EXPECT_EQ(fromUtf8("a\xFF" "b"), u"a\uFFFDb");
    // The two bytes open a three-byte sequence and together give one replacement character, not
    // one each.
    EXPECT_EQ(fromUtf8("\xE2\x82"), u"\uFFFD"); // truncated sequence
    // The explicit length keeps the embedded NUL, which would end a plain C string after "a".
    EXPECT_EQ(fromUtf8(std::string_view("a\0b", 3)), std::u16string(u"a\0b", 3));
    EXPECT_EQ(toUtf8(u"caf\u00E9 \U0001F600"), "caf\xC3\xA9 \xF0\x9F\x98\x80");
    const char16_t lone[] = {u'a', 0xD800, u'b'};
    EXPECT_EQ(toUtf8(std::u16string_view(lone, 3)), "a\xEF\xBF\xBD" "b");
}

TEST(Text, NfcComposes)
{
    EXPECT_EQ(nfc(u"cafe\u0301"), u"caf\u00E9");
    EXPECT_EQ(nfc(u"already"), u"already");
}

TEST(Text, CaseMappingIsFullAndRootLocale)
{
    struct Case {
        std::u16string input, lower, upper;
    };
    // Mapping can change the length: ß becomes SS, and İ becomes i plus U+0307. Code that maps
    // case must not reuse indices taken from the text before.
    const Case cases[] = {
        {u"Straße", u"straße", u"STRASSE"},
        {u"IİI", u"ii\u0307i", u"IİI"}, // never the Turkish dotless i
        {u"ǅemal", u"ǆemal", u"ǄEMAL"},
        {u"", u"", u""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(lowercased(c.input), c.lower) << toUtf8(c.input);
        EXPECT_EQ(uppercased(c.input), c.upper) << toUtf8(c.input);
    }
}

TEST(Text, FirstLetterHelpersWorkOnWholeCharacters)
{
    // Only the first code point is mapped and the rest is kept, so ß gives "SS" and the second ß
    // stays. In the next line the accent stays behind its letter.
    EXPECT_EQ(capitalizedFirstLetter(u"ßtraße"), u"SStraße");
    EXPECT_EQ(capitalizedFirstLetter(u"e\u0301cole"), u"E\u0301cole");
    EXPECT_EQ(capitalizedFirstLetter(u""), u"");
    EXPECT_EQ(lowercasedFirstLetter(u"HELLO"), u"hELLO");
    // Unlike capitalizedFirstLetter, this one also lower-cases the rest of the word.
    EXPECT_EQ(capitalizedWord(u"mONDAY"), u"Monday");
    EXPECT_EQ(capitalizedWord(u""), u"");
}

TEST(Text, CodePointAccessHandlesSurrogates)
{
    const std::u16string text = u"a\U0001F600b";
    // The emoji fills units 1 and 2, so the index after it is 3, and stepping back from 3 lands on
    // 1, never inside the pair.
    EXPECT_EQ(codePointAt(text, 1), U'\U0001F600');
    EXPECT_EQ(nextCodePointIndex(text, 1), 3u);
    EXPECT_EQ(previousCodePointIndex(text, 3), 1u);
    EXPECT_EQ(codePointBefore(text, 3), U'\U0001F600');
    // Reading outside the text gives 0 instead of failing, so a caller at either edge needs no
    // range check first.
    EXPECT_EQ(codePointAt(text, 99), 0u);
    EXPECT_EQ(codePointBefore(text, 0), 0u);
    EXPECT_EQ(codePoints(text), (std::vector<char32_t>{U'a', U'\U0001F600', U'b'}));
    // A low surrogate before a high one forms no pair, so both are passed on as they are, where
    // toUtf8 would replace them.
    const char16_t lone[] = {0xDC00, 0xD800};
    EXPECT_EQ(codePoints(std::u16string_view(lone, 2)), (std::vector<char32_t>{0xDC00, 0xD800}));
    EXPECT_EQ(fromCodePoint(U'\U0001F600'), u"\U0001F600");
}

TEST(Text, NumberTestsOverWholeTextsGoByCodePoint)
{
    struct Case {
        std::u16string text;
        std::size_t codePoints;
        bool allNumeric;
        bool allAsciiDigits;
    };
    // The empty text fails both number tests, so a true answer also promises at least one digit or
    // number.
    const Case cases[] = {
        {u"", 0, false, false},
        {u"90210", 5, true, true},
        {u"٣٤", 2, true, false}, // Arabic-Indic digits are numbers, not ASCII digits
        {u"½7", 2, true, false},      // so is a vulgar fraction
        {u"1́", 2, false, false},     // a combining mark is no number
        {u"12a", 3, false, false},
        {u"𝟙𝟚", 2, true, false}, // mathematical digits outside the BMP
    };
    for (const Case& c : cases) {
        EXPECT_EQ(codePointCount(c.text), c.codePoints) << toUtf8(c.text);
        EXPECT_EQ(isAllNumeric(c.text), c.allNumeric) << toUtf8(c.text);
        EXPECT_EQ(isAllAsciiDigits(c.text), c.allAsciiDigits) << toUtf8(c.text);
    }
    const char16_t lone[] = {u'1', 0xD800};
    EXPECT_EQ(codePointCount(std::u16string_view(lone, 2)), 2u);
    EXPECT_FALSE(isAllAsciiDigits(std::u16string_view(lone, 2)));
    // With nothing to refuse, allCodePoints holds for empty text, the opposite of isAllNumeric and
    // isAllAsciiDigits.
    EXPECT_TRUE(allCodePoints(u"", isLetter));
    EXPECT_TRUE(allCodePoints(u"a𝐀", isLetter));
    EXPECT_FALSE(allCodePoints(u"ab1", isLetter));
}

TEST(Text, StartTestsReadTheFirstCodePoint)
{
    EXPECT_TRUE(startsWithUppercase(u"\U0001D400bc")); // a capital outside the BMP
    // Leading punctuation is not skipped: the quotation mark is the first code point, and it has
    // no case.
    EXPECT_FALSE(startsWithUppercase(u"\"Hello"));
    EXPECT_TRUE(startsWithLowercase(u"\u00DFe"));
    EXPECT_FALSE(startsWithLowercase(u"3pm"));
    EXPECT_TRUE(startsWithNumber(u"\u00BD cup"));
    EXPECT_FALSE(startsWithUppercase(u"") || startsWithLowercase(u"") || startsWithNumber(u""));
}

TEST(Text, GraphemeCountCountsClusters)
{
    struct Case {
        std::u16string text;
        std::size_t count;
    };
    // CR LF is one cluster, so "a\r\nb" counts 3. Regional indicators join in pairs, so four make
    // two flags, and a zero-width joiner binds the woman and the laptop into one, leaving "!" as
    // the second.
    const Case cases[] = {
        {u"", 0},
        {u"abc", 3},
        {u"a\r\nb", 3},
        {u"e\u0301", 1},
        {u"\U0001F1E9\U0001F1EA\U0001F1EB\U0001F1F7", 2}, // two flags
        {u"\U0001F469\u200D\U0001F4BB!", 2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(graphemeCount(c.text), c.count) << toUtf8(c.text);
}

TEST(Text, CountOfCharacterCountsWholeClustersOnly)
{
    struct Case {
        std::u16string text, character;
        std::size_t count;
    };
    // A match has to be a whole cluster. In the last case the first two indicators form a flag, so
    // only the third, left alone, equals the character sought; a search by code point would count
    // 2.
    const Case cases[] = {
        {u"", u"?", 0},
        {u"?", u"?", 1},
        {u"Why? Where?", u"?", 2},
        {u"??", u"?", 2},
        {u"a?\u0301 b?", u"?", 1},                 // the accent makes the first "?" another character
        {u"\u0301?", u"?", 1},                     // a stray mark at the start is its own character
        {u"x\r\ny\r\n", u"\r\n", 2},
        {u"x\r\ny", u"\n", 0},
        {u"\U0001F1E9\U0001F1EA\U0001F1E9", u"\U0001F1E9", 1}, // a flag's half is no character
    };
    for (const Case& c : cases)
        EXPECT_EQ(countOfCharacter(c.text, c.character), c.count) << toUtf8(c.text);
}

TEST(Text, FirstAndLastCharacter)
{
    EXPECT_EQ(firstCharacter(u"e\u0301te"), u"e\u0301");
    EXPECT_EQ(lastCharacter(u"te\u0301"), u"e\u0301");
    EXPECT_EQ(lastCharacter(u"a\r\n"), u"\r\n");
    EXPECT_EQ(lastCharacter(u"x\U0001F1E9\U0001F1EA"), u"\U0001F1E9\U0001F1EA");
    EXPECT_EQ(firstCharacter(u""), u"");
    EXPECT_EQ(lastCharacter(u""), u"");
    // Starts are UTF-16 indices: the accented e covers units 1 and 2, so "b" starts at 3.
    EXPECT_EQ(characterStarts(u"ae\u0301b"), (std::vector<std::size_t>{0, 1, 3}));
}

TEST(Text, CharacterClassesFollowUnicodeCategories)
{
    EXPECT_TRUE(isLetter(U'é'));
    EXPECT_FALSE(isLetter(U'\u0301'));
    // Letters and alphanumerics differ on marks: a decomposed é is alphanumeric throughout, but
    // its accent alone is no letter.
    EXPECT_TRUE(isAlphanumeric(U'\u0301')); // marks count as alphanumerics
    EXPECT_TRUE(isAlphanumeric(U'½'));      // so do all numbers, not just decimal digits
    EXPECT_FALSE(isAlphanumeric(U'_'));
    EXPECT_TRUE(isDigit(U'٣'));
    EXPECT_FALSE(isAsciiDigit(U'٣'));
    EXPECT_TRUE(isWhitespace(U'\u00A0'));
    EXPECT_TRUE(isWhitespace(U'\n'));
    EXPECT_FALSE(isWhitespace(U'\u200B')); // zero-width space has no White_Space property
    EXPECT_TRUE(isUppercase(U'Σ'));
    EXPECT_TRUE(isLowercase(U'ß'));
    EXPECT_FALSE(isUppercase(U'3'));
    EXPECT_TRUE(isNewline(U'\u2028'));
    EXPECT_TRUE(isPunctuation(U'’'));
}

TEST(Text, TrimAndSplit)
{
    EXPECT_EQ(trimmedWhitespace(u"\u00A0 \n hi there \t\u3000"), u"hi there");
    EXPECT_EQ(trimmedWhitespace(u" \n "), u"");
    // Only spaces and tabs are stripped, so trimming stops at the line feed and keeps it, where
    // trimmedWhitespace would take it too.
    EXPECT_EQ(trimmedSpacesAndTabsView(u"\t a\n \t"), u"a\n");
    // Runs of separators give no empty pieces, and a line feed does not split here. split() below
    // differs: it keeps the empty piece between two commas.
    EXPECT_EQ(splitAtSpacesAndTabs(u"  a\tb  c\nd "), (std::vector<std::u16string>{u"a", u"b", u"c\nd"}));
    EXPECT_TRUE(splitAtSpacesAndTabs(u" \t ").empty());
    EXPECT_EQ(splitAtWhitespace(u"a\nb\u00A0 c"), (std::vector<std::u16string>{u"a", u"b", u"c"}));
    EXPECT_EQ(split(u"a,,b", u","), (std::vector<std::u16string>{u"a", u"", u"b"}));
    EXPECT_EQ(join({u"a", u"b"}, u" "), u"a b");
    // The search goes from left to right without overlap: units 0 and 1 become "b" and the last
    // "a" is left over. An empty search text changes nothing, which also rules out an endless
    // loop.
    EXPECT_EQ(replacingAll(u"aaa", u"aa", u"b"), u"ba");
    EXPECT_EQ(replacingAll(u"abc", u"", u"x"), u"abc");
    EXPECT_TRUE(isAllWhitespace(u""));
    EXPECT_FALSE(isAllWhitespace(u" x"));
    EXPECT_TRUE(containsUppercase(u"iPhone"));
}

// The quick test must say "may" wherever an ICU "(?i)" literal would match: ASCII in any case,
// and any text with characters that fold into ASCII letters.
TEST(Text, MayContainIgnoringCaseNeverMissesAFoldedMatch)
{
    struct Case {
        std::u16string_view text;
        std::u16string_view word;
        bool expected;
    };
    // A false answer must be certain, while a true one only sends the caller on to the real match,
    // as "café" does for "make". Curly quotes and the dash are not ASCII either, but they still
    // allow a false answer.
    const Case cases[] = {
        {u"Make it four", u"make", true},
        {u"MAKE IT FOUR", u"make", true},
        {u"remake", u"make", true},
        {u"mak", u"make", false},
        {u"", u"make", false},
        {u"take it “four” — now", u"make", false},
        {u"maKe it", u"make", true}, // Kelvin sign folds to k
        {u"ſorry", u"sorry", true},  // long s folds to s
        {u"café", u"make", true},    // any other non-ASCII text may fold
        {u"abc", u"", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(mayContainIgnoringCase(c.text, c.word), c.expected) << toUtf8(c.text);
}

TEST(Text, AsciiCaseMappingMatchesIcu)
{
    // The signs @ [ ` { are the direct neighbours of A to Z and a to z, so a range that is off by
    // one shows up here.
    const std::u16string ascii = u"Hello, WORLD! 12 aZ_[`{@";
    // This constructor borrows the characters without copying; false says that no NUL need follow
    // them. ICU copies before it changes borrowed text, so the input stays intact for the
    // comparison.
    icu::UnicodeString lower(false, ascii.data(), static_cast<int32_t>(ascii.size()));
    icu::UnicodeString upper = lower;
    lower.toLower(icu::Locale::getRoot());
    upper.toUpper(icu::Locale::getRoot());
    EXPECT_EQ(lowercased(ascii), std::u16string(lower.getBuffer(), static_cast<std::size_t>(lower.length())));
    EXPECT_EQ(uppercased(ascii), std::u16string(upper.getBuffer(), static_cast<std::size_t>(upper.length())));
}

} // namespace
} // namespace sayloft::text
