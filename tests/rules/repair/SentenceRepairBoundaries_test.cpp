/*
 * Checks the pass that removes sentence ends a recogniser put in the wrong place and keeps the
 * real ones. It rejoins split domain names, merges an opening clause with its main clause, joins
 * falsely broken sentences and drops the period after a dangling last word. Most tables compare a
 * whole text before and after; one test first runs SpokenPunctuation::apply, so that spoken marks
 * become the marks this pass works on. The final tests pin the street address and look-ahead
 * helpers behind the harder decisions.
 */
#include "rules/repair/SentenceRepairBoundaries.h"

#include "rules/punctuation/SpokenPunctuation.h"

#include "SentenceRepairTestSupport.h"

#include <gtest/gtest.h>

namespace sayloft::SentenceRepair {
namespace {

using sayloft::testing::joined;
using sayloft::testing::TextCase;
using sayloft::testing::through;
using sayloft::testing::tokens;

TEST(SentenceRepairBoundariesTest, RemovesFalseSentenceEnds)
{
    // A join removes the mark and lowers the next word if its capital came only from the sentence
    // start: "the. Office" becomes "the office". Street names keep theirs, so "1234. Oak Street."
    // becomes "1234 Oak Street.". The final period of the joined sentence stays.
    const std::vector<TextCase> cases = {
        {"I was thinking... Maybe we should wait.", "I was thinking maybe we should wait."},
        {"I was thinking… maybe later.", "I was thinking maybe later."},
        {"Send it to the. Office manager.", "Send it to the office manager."},
        {"I need to check. the schedule", "I need to check the schedule"},
        {"I'll call you. When I get home.", "I'll call you when I get home."},
        {"I live at 1234. Oak Street.", "I live at 1234 Oak Street."},
        {"We moved to 221B. Baker Street", "We moved to 221B Baker Street"},
        {"Ship it to 4521. Main Street, Springfield", "Ship it to 4521 Main Street, Springfield"},
        {"Ship it to 4521. Elm Grove Lane ¶ thanks", "Ship it to 4521 Elm Grove Lane ¶ thanks"},
        {"Send it today. if you can.", "Send it today if you can."},
        // after a request, an "if" clause joins even with more text after it
        {"Send it today. if you can. Thanks.", "Send it today if you can. Thanks."},
        {"Go go... go now.", "Go go go now."},
    };
    for (const TextCase& c : cases)
        EXPECT_EQ(through(repairSentenceBoundaries, c.in), c.out) << c.in;
}

TEST(SentenceRepairBoundariesTest, KeepsRealSentenceEnds)
{
    const std::vector<std::string> unchanged = {
        "I... I don't know.",
        "Call me. If you need anything, let me know.",
        "I live at 1234. Oak Street. Come by.",
        "Meet Dr. Smith",
        "plan A. When I get home.",
        "Thank you. You too.",
        "Take it. It works.",
        "You know you... you do.",
        "We ship today. if it rains we wait. Thanks.",
        "We meet at 12. Oak Street",
        "Turn at 1234. Broadway",
        "I sold it on. eBay yesterday",
        "Check the U.S. market",
        "It was great. Really great.",
        "... Then we go.",
        "We left. ¶ the next day",
        "We left. new line the next day",
        "We left. 5 stayed.",
        "I'll call you. When I get home I'll text.",
    };
    for (const std::string& text : unchanged)
        EXPECT_EQ(through(repairSentenceBoundaries, text), text) << text;
}

// Sentence-boundary joins never lower-case "I", acronyms or mixed-case words.
TEST(SentenceRepairBoundariesTest, JoinsKeepCapitalsThatBelongToTheWord)
{
    // "Okay" is lowered but "OK" is not, because a word in capitals throughout is treated like an
    // acronym.
    const std::vector<TextCase> cases = {
        {"Send it to the. NASA office.", "Send it to the NASA office."},
        {"Forward it to the. McDonald account.", "Forward it to the McDonald account."},
        {"I was thinking... I should go.", "I was thinking I should go."},
        {"I was thinking... I'll go.", "I was thinking I'll go."},
        {"I was thinking... OK let's go.", "I was thinking OK let's go."},
        {"I was thinking... Okay let's go.", "I was thinking okay let's go."},
    };
    for (const TextCase& c : cases)
        EXPECT_EQ(through(repairSentenceBoundaries, c.in), c.out) << c.in;
}

TEST(SentenceRepairBoundariesTest, RunsEveryStepInOrder)
{
    const std::vector<TextCase> cases = {
        // domain rejoin, then the rest
        {"Visit example. com. It has the docs.", "Visit example.com. It has the docs."},
        // intro-clause merge
        {"If you get a chance. Send me the file.", "If you get a chance, send me the file."},
        // false breaks
        {"I left the keys on the table. In the kitchen.", "I left the keys on the table in the kitchen."},
        {"About the budget. We need more.", "About the budget, we need more."},
        // dangling final word
        {"Please send it to the.", "Please send it to the"},
        {"Send it to the. Office manager and.", "Send it to the office manager and"},
        {"I got an A.", "I got an A."},
    };
    for (const TextCase& c : cases)
        EXPECT_EQ(through(repairSentenceBoundaries, c.in), c.out) << c.in;
}

// PocketSphinx writes lower-case words without any punctuation: the pass must leave such
// dictations exactly as they came, inventing no sentence ends and dropping no words.
TEST(SentenceRepairBoundariesTest, UnpunctuatedTranscriptsPassUnchanged)
{
    // "period", "new line" and "dot" stay words here; this pass works on written marks and does
    // not translate spoken ones.
    const std::vector<std::string> transcripts = {
        "i need to send the report to the team by friday",
        "if you get a chance send me the file new line thanks",
        "visit example dot com for the details",
        "so i was thinking we could meet at the office on monday and",
        "hi sam ¶ about the budget we need more money ¶ thanks",
        "call me when you get home period",
        "the",
    };
    for (const std::string& text : transcripts)
        EXPECT_EQ(through(repairSentenceBoundaries, text), text) << text;
}

// With spoken punctuation turned into marks, the same lower-case transcripts get the sentences
// the repair promises.
TEST(SentenceRepairBoundariesTest, SpokenPeriodsInUnpunctuatedTranscripts)
{
    // Two rows depend on what the first pass decides. After "my", "new line" is a noun, so the
    // period goes onto "line". After "of" the words do become a break, but then "period" follows
    // "of" and stays a word. In the domain row the first pass gives "example. com.", which the
    // repair joins to "example.com.".
    const std::vector<TextCase> cases = {
        {"i need to check period the schedule period", "i need to check the schedule."},
        {"i was thinking period maybe we should wait period", "i was thinking maybe we should wait."},
        {"if you get a chance period send me the file period", "if you get a chance, send me the file."},
        {"please visit example period com period", "please visit example.com."},
        {"can you send it to the office manager question mark thanks period",
            "can you send it to the office manager? thanks."},
        {"send it to my new line period", "send it to my new line."},
        {"send a copy of new line period", "send a copy of ¶ period"},
        {"we are done period new paragraph see you then period", "we are done. § see you then."},
    };
    for (const TextCase& c : cases) {
        // Marks have to exist before the repair runs, since it finds sentence ends only in written
        // punctuation.
        const Tokens marked = SpokenPunctuation::apply(tokens(c.in));
        EXPECT_EQ(joined(repairSentenceBoundaries(marked)), c.out) << c.in;
    }
}

TEST(SentenceRepairBoundariesTest, EdgeInputsHaveDefinedResults)
{
    EXPECT_TRUE(repairSentenceBoundaries({}).empty());
    const Tokens breaks = tokens("¶ § ¶");
    EXPECT_EQ(repairSentenceBoundaries(breaks), breaks);
    EXPECT_EQ(through(repairSentenceBoundaries, "the."), "the");
    EXPECT_EQ(through(repairSentenceBoundaries, "Hello."), "Hello.");
    // Tokens made only of punctuation have no word to join or to leave dangling, so they come back
    // unchanged.
    const Tokens marks = tokens(". … ... , ! ? -- .. ;");
    EXPECT_EQ(repairSentenceBoundaries(marks), marks);
    EXPECT_EQ(through(repairSentenceBoundaries, "Visit example. com"), "Visit example.com");
}

TEST(SentenceRepairBoundariesTest, LongInputsKeepEveryToken)
{
    // A long dictation, and a run of abbreviations before "if" with no real sentence end.
    Tokens dictation;
    Tokens abbreviations;
    const Tokens sentence = tokens("If you get a chance. Send me the file. I was thinking... Maybe we should wait. "
                                   "Send it to the. Office manager. In the kitchen.");
    while (dictation.size() < 8000)
        dictation.insert(dictation.end(), sentence.begin(), sentence.end());
    // Gives 8000 tokens in which "Dr." never counts as a sentence end. A search for a later end
    // that started afresh at each "if" would run through the rest of the list every time.
    for (int k = 0; k < 4000; ++k) {
        abbreviations.push_back(u"Dr.");
        abbreviations.push_back(u"if");
    }
    const Tokens repaired = repairSentenceBoundaries(dictation);
    // The sample has 25 tokens and is repeated 320 times. Its repairs change marks and capitals
    // inside tokens but merge none, as a domain name would, so the count must stay at 8000. The
    // check also comes first because the slice below needs at least one full sample.
    ASSERT_EQ(repaired.size(), dictation.size());
    EXPECT_EQ(joined(Tokens(repaired.begin(), repaired.begin() + static_cast<std::ptrdiff_t>(sentence.size()))),
        "If you get a chance, send me the file. I was thinking maybe we should wait. Send it to the office "
        "manager in the kitchen.");
    EXPECT_EQ(repairSentenceBoundaries(abbreviations), abbreviations);
}

TEST(SentenceRepairBoundariesTest, AddressTests)
{
    // One letter may follow the digits, as in "221B". Two digits are too few and seven too many,
    // which keeps small counts and long codes from being read as addresses.
    EXPECT_TRUE(isHouseNumber(u"1234"));
    EXPECT_TRUE(isHouseNumber(u"221B"));
    EXPECT_TRUE(isHouseNumber(u"123456"));
    EXPECT_FALSE(isHouseNumber(u"12"));
    EXPECT_FALSE(isHouseNumber(u"1234567"));
    EXPECT_FALSE(isHouseNumber(u"12AB"));
    EXPECT_FALSE(isHouseNumber(u""));

    // The name needs capitalised words and then a capitalised street word: four words before
    // "Boulevard" pass, five before "Street" do not. After it the line must end, or a comma and a
    // place must follow, so "Oak Street today" fails and "Oak Street, Denver" passes. A start
    // index past the end gives false.
    EXPECT_TRUE(startsStreetName(0, tokens("Oak Street")));
    EXPECT_TRUE(startsStreetName(0, tokens("Martin Luther King Jr Boulevard")));
    EXPECT_FALSE(startsStreetName(0, tokens("One Two Three Four Five Street")));
    EXPECT_FALSE(startsStreetName(0, tokens("Oak street")));
    EXPECT_FALSE(startsStreetName(0, tokens("Oak Street today")));
    EXPECT_TRUE(startsStreetName(0, tokens("Oak Street, Denver")));
    EXPECT_TRUE(startsStreetName(0, tokens("Oak Street, 80202")));
    EXPECT_FALSE(startsStreetName(0, tokens("Oak Street, we")));
    EXPECT_FALSE(startsStreetName(0, tokens("Street")));
    EXPECT_TRUE(startsStreetName(0, tokens("Street, Denver")));
    EXPECT_FALSE(startsStreetName(0, tokens("Broadway")));
    EXPECT_FALSE(startsStreetName(0, tokens("My Street")));
    EXPECT_FALSE(startsStreetName(0, tokens("Oak ¶ Street")));
    EXPECT_FALSE(startsStreetName(3, tokens("Oak Street")));

    EXPECT_TRUE(isStreetNameWord(u"Oak"));
    EXPECT_TRUE(isStreetNameWord(u"Wilkes-Barre"));
    EXPECT_FALSE(isStreetNameWord(u"oak"));
    // A capital is not enough: "They" is an ordinary word that often opens a sentence.
    EXPECT_FALSE(isStreetNameWord(u"They"));
    EXPECT_FALSE(isStreetNameWord(u"O2"));

    EXPECT_TRUE(endsAddressLine(1, tokens("Oak Street")));
    EXPECT_TRUE(endsAddressLine(1, tokens("Oak Street ¶ Hi")));
    EXPECT_FALSE(endsAddressLine(1, tokens("Oak Street now")));
    EXPECT_TRUE(endsAddressLine(1, tokens("Oak Street,")));
    // A break is no place, and a number counts only with the five digits of a ZIP code, so "80202"
    // passes above and "8020" fails here.
    EXPECT_FALSE(isPlaceAfterComma(0, tokens("Street, ¶")));
    EXPECT_FALSE(isPlaceAfterComma(0, tokens("Street, 8020")));
}

TEST(SentenceRepairBoundariesTest, LaterSentenceEnd)
{
    // Only an end with more text after it counts: the period after "wait" does when "Thanks."
    // follows, but not as the last token or right before a break. The search stops at a break, and
    // the periods of "Dr." and "U.S." are passed over. This separates an "if" clause that closes
    // the text from one that opens a sentence of its own.
    EXPECT_TRUE(hasLaterSentenceEnd(0, tokens("if it rains we wait. Thanks.")));
    EXPECT_FALSE(hasLaterSentenceEnd(0, tokens("if it rains we wait.")));
    EXPECT_FALSE(hasLaterSentenceEnd(0, tokens("if it rains we wait. ¶")));
    EXPECT_FALSE(hasLaterSentenceEnd(0, tokens("if it rains ¶ we wait. Thanks.")));
    EXPECT_TRUE(hasLaterSentenceEnd(0, tokens("if Dr. Smith agrees. Thanks.")));
    EXPECT_FALSE(hasLaterSentenceEnd(0, tokens("if the U.S. team")));
    EXPECT_FALSE(hasLaterSentenceEnd(5, tokens("if")));
}

} // namespace
} // namespace sayloft::SentenceRepair
