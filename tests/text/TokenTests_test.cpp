/*
 * Pins the questions that the formatting rules ask about a single token, such as whether it is a
 * web address, ends a sentence or is an abbreviation. Most are tables of input and expected answer
 * run through one shared helper. What differs from test to test, and is easily broken, is which
 * outer punctuation is looked through before the decision. Line and paragraph breaks are tokens
 * too, and must not be taken for words.
 */
#include "text/Text.h"
#include "text/TokenTests.h"

#include <gtest/gtest.h>

namespace sayloft::DeterministicFormat {
namespace {

struct TextCase {
    std::u16string input;
    bool expected;
};

// Takes a plain function pointer, so any test from a string view to bool fits. The name is passed
// along because a pointer cannot be printed as one, and a failure would not say which table it
// came from.
void expectAll(const std::vector<TextCase>& cases, bool (*test)(std::u16string_view), const char* name)
{
    for (const TextCase& c : cases)
        EXPECT_EQ(test(c.input), c.expected) << name << "(" << text::toUtf8(c.input) << ")";
}

TEST(TokenTests, BareAndWordForms)
{
    EXPECT_EQ(bareForm(u"(um)"), u"um");
    EXPECT_EQ(bareForm(u"o'clock,"), u"o'clock");
    // Punctuation goes from the ends only, so the inner stop stays while the last one is lost; an
    // abbreviation has to be recognised before this step.
    EXPECT_EQ(bareForm(u"U.S."), u"U.S");
    EXPECT_EQ(bareForm(u"\"?!"), u"");
    // The combining accent belongs to its letter and is not trimmed as if it were punctuation.
    EXPECT_EQ(bareForm(u"e\u0301."), u"e\u0301");
    EXPECT_EQ(wordForm(u"“Hello,”"), u"hello");
    EXPECT_EQ(wordForm(u"Straße!"), u"straße");
}

TEST(TokenTests, WebAddress)
{
    expectAll({
        {u"https://anything at all", true},
        {u"http://x", true},
        {u"www.a", true},
        {u"www.", false},
        {u"hello.world", false},
        {u"example.com", true},
        {u"Example.COM.", true},
        {u"example.com,", true},
        {u"my-site.example.io/path?q=1", true},
        {u"/docs.example.com/x", true},
        {u"name@", false},
        {u"name@example.com", true},
        {u"@example.com", false},
        {u"a@b@example.com", false},
        {u"example.c_m", false},
        {u"example.co_", false},
        {u"e.g.", false},
        {u"U.S.", false},
        {u"1.5.2", false},
        {u"3.5", false},
        {u"...", false},
        {u"", false},
    }, isWebAddress, "isWebAddress");
}

TEST(TokenTests, DomainName)
{
    // Stricter than isWebAddress: capitals fail here, so the text has to be lower-cased first.
    // Empty labels and underscores fail too, while letters outside ASCII pass.
    expectAll({
        {u"example.com", true},
        {u"sub-1.example.co", true},
        {u"a..com", false},
        {u".com", false},
        {u"com", false},
        {u"EXAMPLE.COM", false},
        {u"exa_mple.com", false},
        {u"café.fr", true},
    }, isDomainName, "isDomainName");
}

TEST(TokenTests, SentenceEndsAndEllipses)
{
    // Closing quotes and brackets are looked through: in done." the quote is passed over and the
    // full stop decides. A quote alone leaves nothing to decide on.
    expectAll({
        {u"done.\"", true},
        {u"(really?)", true},
        {u"…)", true},
        {u"ok!\"", true},
        {u"\"", false},
        {u"well,", false},
        {lineBreakToken, false},
        {u"", false},
    }, endsWithTerminalPunctuation, "endsWithTerminalPunctuation");
    // Two full stops already count as an ellipsis, one does not.
    expectAll({
        {u"so..", true},
        {u"so…”", true},
        {u"so.", false},
        {u"..", true},
        {u".", false},
    }, endsWithEllipsis, "endsWithEllipsis");
}

TEST(TokenTests, CharacterTests)
{
    // Read from the end, the tab, brackets, space and quote are all skipped until the full stop is
    // reached.
    EXPECT_EQ(lastMeaningfulCharacter(u"done.\" )] \t"), u".");
    EXPECT_EQ(lastMeaningfulCharacter(u"a}"), u"}"); // "}" is no skipped character here
    EXPECT_EQ(lastMeaningfulCharacter(u"’” \t"), std::nullopt);
    EXPECT_EQ(lastMeaningfulCharacter(u"cafe\u0301'"), u"e\u0301");
    EXPECT_EQ(firstLetter(u"42 (hello"), u"h");
    EXPECT_EQ(firstLetter(u"42!"), std::nullopt);
    EXPECT_TRUE(containsLetter(u"3pm"));
    EXPECT_FALSE(containsLetter(u"3.5"));
    EXPECT_TRUE(containsUppercase(u"iPhone"));
    EXPECT_FALSE(containsUppercase(u"iphone"));
    // Double quotes come back in their order in the text; the single quote is left out.
    EXPECT_EQ(quoteCharacters(u"“a\"b”'"), u"“\"”");
}

TEST(TokenTests, CapitalizedWord)
{
    // A capital at the start is not enough: a lower-case letter has to follow somewhere, so "ABc"
    // passes, while "HELLO", "I" and "A1" do not.
    expectAll({
        {u"Hello", true},
        {u"McDonald", true},
        {u"ABc", true},
        {u"HELLO", false},
        {u"I", false},
        {u"A1", false},
        {u"hello", false},
        {u"", false},
        {u"Éa", true},
    }, isCapitalizedWord, "isCapitalizedWord");
}

TEST(TokenTests, TransformingFirstLetter)
{
    struct Case {
        std::u16string token;
        Casing casing;
        std::u16string expected;
    };
    // Opening punctuation is skipped to find the letter, but a digit stops the search, which keeps
    // "3pm" and "2nd" from becoming "3Pm" and "2Nd".
    const Case cases[] = {
        {u"(hello", Casing::upper, u"(Hello"},
        {u"\"hello", Casing::upper, u"\"Hello"},
        {u"i'm", Casing::upper, u"I'm"},
        {u"42", Casing::upper, u"42"},
        {u"3pm", Casing::upper, u"3pm"},
        {u"2nd", Casing::upper, u"2nd"},
        {u"ßtraße", Casing::upper, u"SStraße"},
        {u"Hello", Casing::lower, u"hello"},
        {u"...", Casing::upper, u"..."},
        {u"", Casing::upper, u""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(transformingFirstLetter(c.token, c.casing), c.expected) << text::toUtf8(c.token);
    EXPECT_EQ(capitalizingFirstLetter(u"é"), u"É");
}

TEST(TokenTests, LastWordTokenIndex)
{
    EXPECT_EQ(lastWordTokenIndex({}), std::nullopt);
    EXPECT_EQ(lastWordTokenIndex({lineBreakToken, paragraphBreakToken}), std::nullopt);
    // Break tokens at the end are passed over, so the answer is the index of "b", not the last
    // index, 2.
    EXPECT_EQ(lastWordTokenIndex({u"a", u"b", paragraphBreakToken}), 1u);
}

TEST(TokenTests, Abbreviation)
{
    // A closing bracket after the last stop is looked through, but a comma is not, so "e.g.,"
    // fails although "a.m." passes.
    expectAll({
        {u"a.m.", true},
        {u"Dr.", true},
        {u"U.S.", true},
        {u"Ph.D.)", true},
        {u"cat.", false},
        {u"e.g.,", false},
        {u"abcde.f.", false},
        {u"dr", false},
    }, isAbbreviation, "isAbbreviation");
}

TEST(TokenTests, ZipCodeLike)
{
    // Five digits, or five, a hyphen and four; brackets and a comma around them do not count.
    expectAll({
        {u"(90210),", true},
        {u"12345-6789", true},
        {u"9021", false},
        {u"123456", false},
        {u"12345-678", false},
        {u"12345-6789-1", false},
        {u"1234a", false},
    }, isZipCodeLike, "isZipCodeLike");
}

TEST(TokenTests, ClosingAndSignature)
{
    expectAll({
        {u"Thanks,\nSam", true},
        {u"See the notes.\nThanks so much and have a great weekend!\n\nJane Doe", true},
        {u"ok, thank you, take care\nMary-Jane O’Neil", true},
        {u"Best regards, team\nSam", true},
        {u"Thanks,\nsam", false},
        {u"Thanks Sam", false},
        {u"I said thanks,\nSam", false},
        {u"Thanks,\nSam Lee Park Jones", false},
        {u"Thanks,\n\n\nSam", false},
    }, endsWithClosingAndSignature, "endsWithClosingAndSignature");
}

} // namespace
} // namespace sayloft::DeterministicFormat
