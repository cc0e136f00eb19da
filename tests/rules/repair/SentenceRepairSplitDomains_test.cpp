/*
 * Checks the rule that puts a domain ending back on its name after a period and a blank split the
 * two, as in "example. com". Whole sentences run through rejoinSplitDomains and are compared as
 * text, first those that must join, then those that must come back unchanged. The two helpers are
 * then called directly with single tokens and indexes.
 */
#include "rules/repair/SentenceRepairSplitDomains.h"

#include "SentenceRepairTestSupport.h"

#include <gtest/gtest.h>

namespace sayloft::SentenceRepair {
namespace {

using sayloft::testing::TextCase;
using sayloft::testing::through;
using sayloft::testing::tokens;

TEST(SentenceRepairSplitDomainsTest, RejoinsAfterACue)
{
    // The join takes just the last word before the period, so "northwind traders. com?" ends in
    // "traders.com?". The mark after the ending is kept, and "COM." comes out in lowercase.
    const std::vector<TextCase> cases = {
        {"Visit example. com.", "Visit example.com."},
        {"Check out acme. io", "Check out acme.io"},
        {"The shop is called northwind traders. com?", "The shop is called northwind traders.com?"},
        {"visit my-site2. net!", "visit my-site2.net!"},
        {"We are checking out acme. COM. Today", "We are checking out acme.com. Today"},
        {"Reach us via example. org. Or visit sample. ai.", "Reach us via example.org. Or visit sample.ai."},
        {"It is named docs. io.", "It is named docs.io."},
    };
    for (const TextCase& c : cases)
        EXPECT_EQ(through(rejoinSplitDomains, c.in), c.out) << c.in;
}

TEST(SentenceRepairSplitDomainsTest, LeavesOrdinarySentencesAlone)
{
    // Each row lacks something a join needs: an ending in one case throughout, a single closing
    // mark or the end of the text after it, a usable name, or a cue close before that name.
    const std::vector<std::string> unchanged = {
        "Go to Example. Com",
        "It is on the web. com",
        "Visit example. com today",
        "Visit ab. com.",
        "example. com.",
        "Visit example. com,",
        "Visit example. com.?",
        "Visit example. ¶",
        "Visit the. com.",
        "Visit etc. com.",
        "Visit 2fast. com.",
        "Visit example.. com.",
        "I went to the store. com.",
    };
    for (const std::string& text : unchanged)
        EXPECT_EQ(through(rejoinSplitDomains, text), text) << text;
}

TEST(SentenceRepairSplitDomainsTest, DomainEndingAndCue)
{
    // The flag lets an ending without a mark through. This fits the tables above, where "acme. io"
    // joins at the end of the text but "com today" does not.
    EXPECT_EQ(spokenDomainEnding(u"COM.", false), u"com");
    EXPECT_EQ(spokenDomainEnding(u"io?", false), u"io");
    EXPECT_EQ(spokenDomainEnding(u"net", true), u"net");
    EXPECT_EQ(spokenDomainEnding(u"net", false), std::nullopt);
    EXPECT_EQ(spokenDomainEnding(u"Com.", false), std::nullopt);
    EXPECT_EQ(spokenDomainEnding(u"com,", true), std::nullopt);
    EXPECT_EQ(spokenDomainEnding(u"dev.", false), std::nullopt);
    EXPECT_EQ(spokenDomainEnding(DeterministicFormat::lineBreakToken, true), std::nullopt);

    // The index names the word before the split, and the cue is sought to its left. One lowercase
    // word may stand between, as "northwind" does at index 3; "the" or a capitalised word there
    // breaks the link.
    EXPECT_TRUE(hasWebAddressCue(1, tokens("visit example")));
    EXPECT_TRUE(hasWebAddressCue(2, tokens("Checked out acme")));
    EXPECT_TRUE(hasWebAddressCue(2, tokens("visit northwind traders")));
    EXPECT_TRUE(hasWebAddressCue(3, tokens("check out northwind traders")));
    EXPECT_FALSE(hasWebAddressCue(2, tokens("visit the traders")));
    EXPECT_FALSE(hasWebAddressCue(2, tokens("visit Northwind traders")));
    EXPECT_FALSE(hasWebAddressCue(0, tokens("visit")));
    EXPECT_FALSE(hasWebAddressCue(2, tokens("out northwind traders")));
}

TEST(SentenceRepairSplitDomainsTest, EdgeInputs)
{
    EXPECT_TRUE(rejoinSplitDomains({}).empty());
    const Tokens single = tokens("com.");
    EXPECT_EQ(rejoinSplitDomains(single), single);
    const Tokens breaks = tokens("¶ §");
    EXPECT_EQ(rejoinSplitDomains(breaks), breaks);
}

} // namespace
} // namespace sayloft::SentenceRepair
