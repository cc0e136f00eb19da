/*
 * Checks how a greeting at the start of an e-mail is told from ordinary text and what is taken
 * from it. Tables of short texts go through the greeting search, which gives a range and a
 * recipient or nothing, and through the pattern for texts that are a greeting alone. Further tests
 * cover the line written in place of a matched greeting, the keys by which two names are compared,
 * and the recipients that count as casual.
 */
#include "format/email/EmailGreetings.h"

#include "text/Text.h"

#include <gtest/gtest.h>

namespace sayloft::DeterministicFormat {
namespace {

// Failure messages show readable text this way instead of UTF-16 code units.
std::string utf8(std::u16string_view text) { return text::toUtf8(text); }

struct GreetingCase {
    std::u16string_view text;
    std::optional<std::u16string_view> recipient; // nothing: no greeting
    std::u16string_view greetingWord = u"";
};

TEST(EmailGreetings, RecognisesTheRecipient)
{
    // A comma, period, exclamation mark or line break can end the recipient, and so can a word
    // that starts a body, such as "hope" or "thanks". The period of "Dr." and the comma in "Anna,
    // Ben and Carl" do not end it.
    const GreetingCase cases[] = {
        {u"Hi John, thanks for the update.", u"John", u"Hi"},
        {u"Dear Dr. Smith, I am writing", u"Dr. Smith", u"Dear"},
        {u"Hi Anna, Ben and Carl, quick update", u"Anna, Ben and Carl", u"Hi"},
        {u"Hi Anna & Ben. See you", u"Anna & Ben", u"Hi"},
        {u"Hello everyone thanks for coming", u"everyone", u"Hello"},
        {u"Hey mom, quick question", u"mom", u"Hey"},
        {u"Hi my love, see you", u"my love", u"Hi"},
        {u"Hi Mom and Dad, we landed", u"Mom and Dad", u"Hi"},
        {u"Dear my aunt, thank you", u"my aunt", u"Dear"},
        {u"Hi Aunt Mary, we arrived", u"Aunt Mary", u"Hi"},
        {u"Good morning team! The build is green", u"team", u"Good morning"},
        {u"Hey, Sam. Got it", u"Sam", u"Hey"},
        {u"hi Sam hope you are well", u"Sam", u"hi"},
        {u"Hi Dr. Lee I'm running late", u"Dr. Lee", u"Hi"},
        {u"Hi y'all, welcome", u"y'all", u"Hi"},
        {u"Hi John,\n\nThanks", u"John", u"Hi"},
        {u"Hi Zoë, ça va", u"Zoë", u"Hi"},
    };
    for (const GreetingCase& c : cases) {
        const std::optional<EmailGreeting> greeting = emailGreeting(c.text);
        // This must stop the test, because the next lines read the greeting's fields.
        ASSERT_TRUE(greeting.has_value()) << utf8(c.text);
        EXPECT_EQ(greeting->range.location, 0u);
        // The expected recipient is read without a test, so every row of this table has to give
        // one.
        EXPECT_EQ(utf8(greeting->recipient), utf8(*c.recipient)) << utf8(c.text);
    }
}

TEST(EmailGreetings, RefusesWordsThatOnlyLookLikeNames)
{
    // A greeting word alone and an empty text give no greeting, and neither does one that starts
    // later in the text, as in "This is Hi John, thanks".
    const std::u16string_view cases[] = {
        // No punctuation after the recipient, and "Thanks" is an opener.
        u"Hi Thanks for the note",
        // A relation may follow "my" only after "Dear".
        u"Hi my mom, see you",
        // "Hi John and" goes on with another recipient, not a body.
        u"Hi John, and Ben, and Carl",
        // Without punctuation the next word must be a body-start word.
        u"Hi John sent me the file",
        u"Hi Monday morning works",
        u"Hello",
        u"Hi, john, thanks",
        u"",
        u"This is Hi John, thanks",
    };
    for (const std::u16string_view text : cases)
        EXPECT_FALSE(emailGreeting(text).has_value()) << utf8(text);
}

TEST(EmailGreetings, GreetingOnlyAndBodyPatternsSplitTheirTexts)
{
    struct Case {
        std::u16string_view text;
        bool only;
    };
    // The pattern has to account for the whole text: "Hi John." fits, while in "Hi John. Thanks."
    // the words after the period rule it out.
    const Case cases[] = {
        {u"Good morning Sam.", true},
        {u"Hi John", true},
        {u"Hey team!", true},
        {u"Hi Mom and Dad", true},
        {u"Hi John, thanks", false},
        {u"Hi John. Thanks.", false},
        {u"Thanks John.", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(regex::hasMatch(emailGreetingOnlyPattern(), c.text), c.only) << utf8(c.text);
}

TEST(EmailGreetings, GreetingLineTemplateUsesTheWordsAsSpoken)
{
    const std::u16string text = u"hello Dr. Lee. thanks";
    const std::optional<RegexMatch> match = regex::firstMatch(emailGreetingWithBodyPattern(), text);
    ASSERT_TRUE(match.has_value());
    // The closing period gives way to a comma and a blank line, while the one in "Dr." and the
    // small "h" stay. As the match includes the space after the greeting, replacing its range puts
    // "thanks" directly at the start of the body.
    EXPECT_EQ(utf8(greetingLineTemplate(*match, text)), "hello Dr. Lee,\n\n");
    EXPECT_EQ(match->range().length, 15u); // the greeting, its period and the space after it
}

TEST(EmailGreetings, NameKeys)
{
    // Titles give no key, a hyphen separates two keys, and all keys are lower case.
    EXPECT_EQ(emailNameKeys(u"Dr. Mary-Ann Smith"), (NameKeys{u"mary", u"ann", u"smith"}));
    // Forms of one family word share a key, so "Mom" and "mum" meet below although their letters
    // differ.
    EXPECT_EQ(emailNameKeys(u"Mum"), (NameKeys{u"mother"}));
    EXPECT_EQ(emailNameKeys(u"Grandpa and Nana"), (NameKeys{u"grandfather", u"and", u"grandmother"}));
    EXPECT_EQ(emailNameKeys(u"Prof."), NameKeys{});
    EXPECT_TRUE(shareNameKey(emailNameKeys(u"Mom"), emailNameKeys(u"mum")));
    // Two titles alone have equal but empty key lists, and empty lists share nothing.
    EXPECT_FALSE(shareNameKey(emailNameKeys(u"Dr."), emailNameKeys(u"Dr.")));
}

TEST(EmailGreetings, CasualRecipients)
{
    // The whole recipient must be a casual form, so "honey bunny" is refused although it begins
    // with a pet name. "my mom" counts but "Mom" does not, any run of spaces may follow "my", and
    // only the straight apostrophe is accepted in "ma'am".
    const std::pair<std::u16string_view, bool> cases[] = {
        {u"buddy", true},
        {u"my mom", true},
        {u"my sweetheart", true},
        {u"honey bunny", false},
        {u"my  love", true},
        {u"ma'am", true},
        {u"ma’am", false},
        {u"John", false},
        {u"Mom", false},
        {u"team", false},
        {u"", false},
    };
    for (const auto& [recipient, casual] : cases)
        EXPECT_EQ(isCasualRecipient(recipient), casual) << utf8(recipient);
}

} // namespace
} // namespace sayloft::DeterministicFormat
