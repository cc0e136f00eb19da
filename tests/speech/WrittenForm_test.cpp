// The recogniser's words in written form, on synthetic word timings: pauses to marks relative to
// the speaker's pace, questions, capitals, spoken addresses and the invariants that hold for
// any input.
#include "speech/PauseMarks.h"
#include "speech/ProperNounList.h"
#include "speech/QuestionLeads.h"
#include "speech/WrittenForm.h"
#include "speech/WrittenNumbers.h"

#include <gtest/gtest.h>

#include <random>
#include <sstream>

namespace sayloft {
namespace {

// Words as "word" (the default length), "word:frames", and pauses as "|frames", e.g.
// "hi john |6 thanks". Each word starts where the one before ended, after any pause.
std::vector<WordSegment> spoken(const std::string& script, int wordFrames = 30, int firstFrame = 0)
{
    std::vector<WordSegment> words;
    std::istringstream in(script);
    std::string piece;
    int frame = firstFrame;
    while (in >> piece) {
        if (piece[0] == '|') {
            frame += std::stoi(piece.substr(1));
            continue;
        }
        int length = wordFrames;
        if (const auto colon = piece.find(':'); colon != std::string::npos) {
            length = std::stoi(piece.substr(colon + 1));
            piece.resize(colon);
        }
        words.push_back({ piece, frame, frame + length - 1 });
        frame += length;
    }
    return words;
}

const ProperNounList& names()
{
    static const ProperNounList list = ProperNounList::fromText(
        "John\njohn\nSarah\nSusan\nLondon\nFriday\nMay\nmay\nWill\nwill\nSam\nMcDonald\n");
    return list;
}

std::string written(const std::string& script, int wordFrames = 30)
{
    return WrittenForm::compose(spoken(script, wordFrames), names());
}

struct Case {
    const char* script;
    const char* expected;
};

TEST(WrittenFormTest, PausesBecomeSentenceEndsAndCommas)
{
    const Case cases[] = {
        { "hi john |6 thanks for the update |30 i will send the report by friday",
          "Hi John, thanks for the update. I will send the report by Friday." },
        { "it is cold today |25 i will stay inside", "It is cold today. I will stay inside." },
        // Short gaps inside words' timing are no pauses.
        { "my english class |3 is on sunday", "My english class is on Sunday." },
        // A pause after a word that cannot end a clause is a hesitation.
        { "send the |30 report to my |12 manager", "Send the report to my manager." },
        { "consider how |8 much he could do |8 rather |8 cold hearted", "Consider how much he could do, rather cold hearted." },
        // "and" takes no comma; a long pause before it gives a comma, not a sentence end.
        { "apples |8 pears |8 and plums", "Apples, pears and plums." },
        { "we stayed in |1 london |30 and then we flew home", "We stayed in London, and then we flew home." },
        // Silence before the first word and after the last changes nothing.
        { "|400 thanks |400", "Thanks." },
    };
    for (const auto& c : cases)
        EXPECT_EQ(written(c.script), c.expected) << c.script;
}

TEST(WrittenFormTest, ThresholdsFollowTheSpeakersPace)
{
    // The same 12-frame pause: a sentence end between quick 25-frame words, a comma between
    // slow 70-frame words; 7 frames is a comma for the quick speaker and nothing for the slow.
    EXPECT_EQ(written("we are done |15 we can go", 25), "We are done. We can go.");
    EXPECT_EQ(written("we are done |15 we can go", 70), "We are done, we can go.");
    EXPECT_EQ(written("we are done |7 we can go", 25), "We are done, we can go.");
    EXPECT_EQ(written("we are done |7 we can go", 70), "We are done we can go.");
    // A very fast speaker's tiny gaps stay below the floors.
    EXPECT_EQ(written("we are done |4 we can go", 8), "We are done we can go.");
    // The pace is the median word, so one long drawn-out word does not move it.
    EXPECT_EQ(written("we are done:200 |15 we can go", 25), "We are done. We can go.");

    const auto limits = WrittenForm::pauseThresholds(spoken("one two three", 100));
    EXPECT_LT(limits.comma, limits.fullStop);
    EXPECT_GT(limits.comma, WrittenForm::pauseThresholds(spoken("one two three", 20)).comma);
}

TEST(WrittenFormTest, CorrectionCuesAreSetOffByCommas)
{
    const Case cases[] = {
        { "the meeting is on monday |11 no wait tuesday", "The meeting is on Monday, no wait, Tuesday." },
        { "let's meet on monday |11 no wait |9 on tuesday", "Let's meet on Monday, no wait, on Tuesday." },
        // A sentence-long pause before the cue still keeps one sentence.
        { "send it to john |40 no wait to sarah", "Send it to John, no wait, to Sarah." },
        { "we need five |8 no |7 six chairs", "We need five, no, six chairs." },
        // Without a pause before it "no wait" is no cue the writer marks.
        { "there is no wait at the door", "There is no wait at the door." },
    };
    for (const auto& c : cases)
        EXPECT_EQ(written(c.script), c.expected) << c.script;
}

TEST(WrittenFormTest, QuestionsEndWithAQuestionMark)
{
    const Case cases[] = {
        { "can you call me tomorrow", "Can you call me tomorrow?" },
        { "when does the train leave", "When does the train leave?" },
        { "what time is it", "What time is it?" },
        { "is the office open", "Is the office open?" },
        { "the report is ready |30 do you want me to send it", "The report is ready. Do you want me to send it?" },
        { "where is it |30 i cannot find it", "Where is it? I cannot find it." },
        { "hello susan |10 did you get my email", "Hello Susan, did you get my email?" },
        // A question word that opens a clause, and a command that starts with "do", are not questions.
        { "when i get home i will call", "When I get home I will call." },
        { "what i mean is simple", "What I mean is simple." },
        { "do the dishes", "Do the dishes." },
        { "why", "Why?" },
        // A pause before "is" with a noun phrase is no comma, and no question follows it.
        { "the second thing |10 is the timeline", "The second thing is the timeline." },
        { "ok |10 is it ready", "Ok, is it ready?" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(written(c.script), c.expected) << c.script;
}

TEST(WrittenFormTest, SpokenAddressesGetNoCapitalAndNoMark)
{
    const Case cases[] = {
        { "write to sam at example dot com", "Write to sam at example dot com" },
        { "sam at example dot com |30 thanks", "sam at example dot com. Thanks." },
        { "go to www dot london dot org |30 now", "Go to www dot london dot org. Now." },
        { "mail sam |30 underscore lee at site dot co |30 dot uk today", "Mail sam underscore lee at site dot co dot uk today." },
        // "dot" without a domain after it is an ordinary word.
        { "a dot on the map", "A dot on the map." },
    };
    for (const auto& c : cases)
        EXPECT_EQ(written(c.script), c.expected) << c.script;
}

TEST(WrittenFormTest, EdgeDictations)
{
    EXPECT_EQ(WrittenForm::compose({}, names()), "");
    EXPECT_EQ(written("hello"), "Hello.");
    EXPECT_EQ(written("i"), "I");
    // Cut off on a word that cannot end a sentence: no period.
    EXPECT_EQ(written("send it to the"), "Send it to the");
    // Words without timing (the segments did not match) get capitals and the final mark only.
    std::vector<WordSegment> untimed { { "thanks", -1, -1 }, { "sarah", -1, -1 }, { "can", -1, -1 }, { "you", -1, -1 } };
    EXPECT_EQ(WrittenForm::compose(untimed, names()), "Thanks Sarah can you.");
    // Frames far into a long session (the decoder keeps counting) change nothing.
    EXPECT_EQ(WrittenForm::compose(spoken("hi john |6 thanks", 30, 900000), names()), "Hi John, thanks.");
}

// Removes the marks and lower-cases: what the recogniser heard.
std::string bare(const std::string& text)
{
    std::string out;
    for (char c : text)
        if (c != ',' && c != '.' && c != '?')
            out.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    return out;
}

TEST(WrittenFormTest, AnyTimingKeepsTheWordsAndWritesNoStrayMarks)
{
    const std::vector<std::string> vocabulary { "the", "a", "and", "i", "i'm", "john", "sarah", "may",
        "march", "monday", "what", "can", "you", "no", "wait", "at", "dot", "com", "um", "report",
        "send", "is", "it", "will", "hello", "to", "five", "six", "example" };
    std::mt19937 random(29);
    for (int round = 0; round < 400; ++round) {
        const int count = 1 + static_cast<int>(random() % 60);
        const int pace = 5 + static_cast<int>(random() % 80);
        std::vector<WordSegment> words;
        int frame = static_cast<int>(random() % 500);
        for (int i = 0; i < count; ++i) {
            const auto& word = vocabulary[random() % vocabulary.size()];
            const int length = 1 + static_cast<int>(random() % (2 * pace));
            words.push_back({ word, frame, frame + length - 1 });
            frame += length + static_cast<int>(random() % 60);
        }
        // Numbers are the one change to the words ("may five" is "May 5").
        std::string numbered;
        for (const auto& token : WrittenForm::writtenNumbers(words, std::vector<bool>(words.size(), false)).tokens)
            numbered += (numbered.empty() ? "" : " ") + token.word;
        const auto text = WrittenForm::compose(words, names());
        ASSERT_EQ(bare(text), numbered) << text;
        ASSERT_TRUE(std::isalnum(static_cast<unsigned char>(text.front()))) << text;
        for (std::size_t i = 1; i < text.size(); ++i) {
            const bool mark = text[i] == ',' || text[i] == '.' || text[i] == '?';
            const bool markBefore = text[i - 1] == ',' || text[i - 1] == '.' || text[i - 1] == '?';
            ASSERT_FALSE(mark && (markBefore || text[i - 1] == ' ')) << text;
        }
    }
}

} // namespace
} // namespace sayloft
