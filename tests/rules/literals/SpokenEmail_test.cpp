/*
 * Checks how spoken addresses such as "sam at example dot com" become written ones, and when an
 * everyday "at" is left alone. The tables walk the whole converter over a text; the later tests
 * call its pieces, which read the local part, a domain, or a domain whose name was split into
 * words. Each piece returns text and a token count, so one reader can start where another ended.
 */
#include "rules/literals/SpokenEmail.h"

#include "SpokenLiteralTestSupport.h"

#include <gtest/gtest.h>

namespace sayloft {
namespace {

using namespace DeterministicFormat;
using literaltest::LiteralCase;

std::string email(std::string_view input)
{
    return literaltest::walked([](const Tokens& t, std::size_t at, const Tokens&) { return convertSpokenEmail(t, at); }, input);
}

TEST(SpokenEmail, SpokenAddresses)
{
    // "sales team at" keeps "sales" apart, because without a spoken joiner just the word next to
    // "at" is the local part. Before a written domain, loose words are joined and "the" or "my" is
    // dropped: "my big cool example.io" gives "bigcoolexample.io". The finished address is lower
    // case.
    const LiteralCase cases[] = {
        {"sam underscore lee at example dot com", "sam_lee@example.com"},
        {"Sam at Example dot COM.", "sam@example.com"},
        {"first dot last at example dot com", "first.last@example.com"},
        {"sales underscore team at example dot com", "sales_team@example.com"},
        {"sales plus news at example dot com", "sales+news@example.com"},
        {"jo dash ann at mail dot example dot co", "jo-ann@mail.example.co"},
        {"write to sam at Example.com", "write to sam@example.com"},
        {"sam at cool example.io", "sam@coolexample.io"},
        {"sam at the cool example.io", "sam@coolexample.io"},
        {"sam at my big cool example.io", "sam@bigcoolexample.io"},
        {"sales team at example dot com", "sales team@example.com"},
        {"(sam at example dot com", "(sam@example.com"},
        {"sam2 at example dot com", "sam2@example.com"},
        // Everyday "at", no domain, an unknown top-level domain, brackets or quotes on the last label.
        {"meet at example dot com", nullptr},
        {"I'm at home", nullptr},
        {"she is at work", nullptr},
        {"sales at home", nullptr},
        {"sam at", nullptr},
        {"sam at example dot", nullptr},
        {"sam at example dot banana", nullptr},
        {"sam at example dot com)", nullptr},
        {"sam at example dot com\"", nullptr},
        {"sam@example.com at example dot com", nullptr},
        {"sam at the", nullptr},
        {"sam at example. com", nullptr},
    };
    for (const auto& c : cases)
        EXPECT_EQ(email(c.input), literaltest::expectedOf(c)) << c.input;
}

// A sentence mark after the address survives when the text goes on; at the very end the
// address ends the text.
TEST(SpokenEmail, ClosingMarksWhenTextFollows)
{
    // A full stop, question mark or exclamation mark is kept when more text follows, but a comma
    // is dropped. With nothing after the address, its full stop goes too.
    const LiteralCase cases[] = {
        {"write sam at example dot com. Thanks", "write sam@example.com. Thanks"},
        {"is it sam at example dot com? yes", "is it sam@example.com? yes"},
        {"mail sam at example.com! now", "mail sam@example.com! now"},
        {"mail sam at example dot com, then", "mail sam@example.com then"},
        {"mail sam at example dot com.", "mail sam@example.com"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(email(c.input), literaltest::expectedOf(c)) << c.input;
}

TEST(SpokenEmail, BreakTokensEndAnAddress)
{
    // The break sits between "at" and a valid domain, so it is the one thing that prevents a
    // match.
    const Tokens tokens{u"sam", u"at", lineBreakToken, u"example.com"};
    EXPECT_FALSE(convertSpokenEmail(tokens, 0));
    EXPECT_FALSE(emailPart(paragraphBreakToken));
}

TEST(SpokenEmail, Pieces)
{
    // Outer punctuation is stripped but the capital stays, so lowering the case happens later than
    // this step. A leading underscore is part of the name and is kept.
    EXPECT_EQ(emailPart(u"(Sam,"), u"Sam");
    EXPECT_EQ(emailPart(u"_x"), u"_x");
    EXPECT_FALSE(emailPart(u"a@b"));
    EXPECT_FALSE(emailPart(u"123"));
    EXPECT_FALSE(emailPart(u"it's"));
    EXPECT_FALSE(emailPart(u"..."));

    auto local = spokenEmailLocalPart(literaltest::tokensOf("sam dot lee underscore x at"), 0);
    ASSERT_TRUE(local);
    EXPECT_EQ(local->text, u"sam.lee_x");
    // The count stops before "at", which is left for the caller to check: sam, dot, lee,
    // underscore, x.
    EXPECT_EQ(local->consumed, 5u);

    auto domain = spokenEmailDomain(literaltest::tokensOf("mail dot Example dot org."), 0);
    ASSERT_TRUE(domain);
    // The final full stop is removed here and the inner capital is kept.
    EXPECT_EQ(domain->text, u"mail.Example.org");
    EXPECT_EQ(domain->consumed, 5u);

    auto written = spokenEmailDomain(literaltest::tokensOf("Example.com."), 0);
    ASSERT_TRUE(written);
    EXPECT_EQ(written->text, u"Example.com");

    auto joined = joinedEmailDomain(literaltest::tokensOf("our shop example.com"), 0);
    ASSERT_TRUE(joined);
    EXPECT_EQ(joined->text, u"shopexample.com");
    // "our" is left out of the text but still counted, otherwise the walk would read it again.
    EXPECT_EQ(joined->consumed, 3u);
    // A comma after "shop" ends the phrase, so it cannot be glued to the domain.
    EXPECT_FALSE(joinedEmailDomain(literaltest::tokensOf("shop, example.com"), 0));
    EXPECT_FALSE(joinedEmailDomain(literaltest::tokensOf("x b c example.com"), 0));
}

TEST(SpokenEmail, StopWordTable)
{
    // Exact size: a word added to or taken from the table must be matched here.
    EXPECT_EQ(emailStopWords().size(), 119u);
}

} // namespace
} // namespace sayloft
