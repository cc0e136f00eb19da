// The cues the written form gives for lists, counts and messages, on synthetic word timings:
// where a writer puts them, and where the same words must stay as said.
#include "speech/CountHomophones.h"
#include "speech/ProperNounList.h"
#include "speech/WrittenForm.h"

#include <gtest/gtest.h>

#include <sstream>

namespace sayloft {
namespace {

// Words as "word" (30 frames), pauses as "|frames"; 6 frames give a comma, 13 a sentence end.
std::vector<WordSegment> cueWords(const std::string& script)
{
    std::vector<WordSegment> words;
    std::istringstream in(script);
    std::string piece;
    int frame = 0;
    while (in >> piece) {
        if (piece[0] == '|') {
            frame += std::stoi(piece.substr(1));
            continue;
        }
        words.push_back({ piece, frame, frame + 29 });
        frame += 30;
    }
    return words;
}

const ProperNounList& cueNames()
{
    static const ProperNounList list = ProperNounList::fromText(
        "Maria\nTom\ntom\nAnna\nJordan\nSam\nWill\nwill\nMark\nmark\nLopez\nJohn\njohn\nSarah\nSAM\n");
    return list;
}

std::string withCues(const std::string& script)
{
    return WrittenForm::compose(cueWords(script), cueNames());
}

struct CueCase {
    const char* script;
    const char* expected;
};

void expectCues(const std::vector<CueCase>& cases)
{
    for (const auto& c : cases)
        EXPECT_EQ(withCues(c.script), c.expected) << c.script;
}

TEST(WrittenCuesTest, SequenceWordsOpeningStepsTakeACommaAndTheirOwnSentence)
{
    expectCues({
        { "here is the plan |20 first back up the database |20 second run the migration |20 finally restart the server "
          "|20 the whole thing takes an hour",
            "Here is the plan. First, back up the database. Second, run the migration. Finally, restart the server. "
            "The whole thing takes an hour." },
        // Commas-long pauses between the steps still end their sentences once the series is clear.
        { "here is the plan |8 first back up the database |8 second run the migration |8 and finally restart it",
            "Here is the plan. First, back up the database. Second, run the migration. And finally, restart it." },
        // An ordinal step needs no pause once the series has begun; next/then/after that need one.
        { "first book the room second send the invite", "First, book the room. Second, send the invite." },
        { "here is the plan first back up the database second run the migration finally restart the server",
            "Here is the plan. First, back up the database. Second, run the migration. Finally, restart the server." },
        // A pause parts a step's ordinal from a word that would make a phrase with it ("second round").
        { "here is the plan first |6 back up the database second |11 round the migration finally |8 restart the server",
            "Here is the plan. First, back up the database. Second, round the migration. Finally, restart the server." },
        { "first book the room |20 second round is on us", "First, book the room. Second round is on us." },
        { "first of all |20 we book the room |20 then we send the invite |20 after that we order lunch",
            "First of all, we book the room. Then, we send the invite. After that, we order lunch." },
        // A lone sentence-opening ordinal or "finally" takes its comma.
        { "it took a while |20 finally we got home", "It took a while. Finally, we got home." },
        // A sentence that only mentions an ordinal, or a "then" outside a series, is left alone.
        { "the first option is to delay the launch", "The first option is to delay the launch." },
        { "i came first in the race |20 then we went home", "I came first in the race. Then we went home." },
        { "first thing tomorrow we call them", "First thing tomorrow we call them." },
        { "wait |20 first of all", "Wait. First of all." },
        // Marks the speaker says are the formatter's: no cue mark beside them.
        { "here is the plan colon first comma book the room period second comma send the invite",
            "Here is the plan colon first comma book the room period second comma send the invite." },
        { "we waited |20 second by second", "We waited. Second by second." },
        // Nor a pause comma: "colon, buy milk" would stop the formatter's list.
        { "three things to do today colon |8 buy milk |8 semicolon |8 call the bank semicolon |8 and pay the rent",
            "Three things to do today colon buy milk semicolon call the bank semicolon and pay the rent." },
        { "we need paper |8 comma |8 pens", "We need paper comma pens." },
    });
}

TEST(WrittenCuesTest, ASpokenNewParagraphEndsTheSentenceBeforeIt)
{
    expectCues({
        { "we agreed on the budget new paragraph the next steps are simple",
            "We agreed on the budget. New paragraph the next steps are simple." },
        { "we agreed on the budget |8 new paragraph |8 the next steps are simple",
            "We agreed on the budget. New paragraph, the next steps are simple." },
        // The words as a noun, and a mark the speaker says, are left alone.
        { "we need a new paragraph about the budget", "We need a new paragraph about the budget." },
        { "we need another new paragraph here", "We need another new paragraph here." },
        { "keep your new paragraph short", "Keep your new paragraph short." },
        { "each new paragraph opens the letter", "Each new paragraph opens the letter." },
        { "start the new paragraph of the letter", "Start the new paragraph of the letter." },
        { "that was the first part period new paragraph now we talk", "That was the first part period new paragraph now we talk." },
        // "that" and "one" end a clause as often as they lead a noun.
        { "i like that new paragraph thanks for the help", "I like that. New paragraph thanks for the help." },
        { "step one new paragraph step two", "Step one. New paragraph step two." },
        // A count after "item" or "number" is the next item; after the other continuation words
        // the words stay a noun.
        { "item one new paragraph item two", "Item one. New paragraph item two." },
        { "note three new paragraph numbers four and five", "Note three. New paragraph numbers four and five." },
        { "we add it new paragraph in two places", "We add it new paragraph in two places." },
        { "we want it new paragraph of three lines", "We want it new paragraph of three lines." },
    });
}

TEST(WrittenCuesTest, CountedItemsAreSetOffAndTheirHomophonesMended)
{
    expectCues({
        { "agenda for today number one review the budget number two hire a designer and number three book the venue",
            "Agenda for today, number one, review the budget, number two, hire a designer, and number three, book the venue." },
        // "to" between "number one" and "number three" is the count's two; "won" before "number two" its one.
        { "agenda number one review the budget number to hire a designer number three book the venue",
            "Agenda, number one, review the budget, number two, hire a designer, number three, book the venue." },
        { "number won pack the car number two lock the door", "Number one, pack the car, number two, lock the door." },
        // A pause inside the marker is no comma.
        { "number one call mom number |9 to buy bread number three clean the car",
            "Number one, call mom, number two, buy bread, number three, clean the car." },
        { "number one pack the car number too lock the door", "Number one, pack the car, number two, lock the door." },
        // Two homophones with no true marker beside them demand nothing.
        { "number won pack the car number too lock the door", "Number won pack the car number too lock the door." },
        { "number one pack number two lock number three call number for rest",
            "Number one, pack, number two, lock, number three, call, number four, rest." },
        // A sentence end the speaker paused for stays.
        { "my list |20 number one buy milk |20 number two call mom",
            "My list. Number one, buy milk. Number two, call mom." },
        // "number two" alone, a count that does not start at one, and a determiner's "number" stay as said.
        { "press number two to continue", "Press number two to continue." },
        { "number two and number three are sold out", "Number two and number three are sold out." },
        { "we are number one and the number to call is on the card",
            "We are number one and the number to call is on the card." },
        { "number one is the number for sales", "Number one is the number for sales." },
        { "list colon number one comma milk number two comma eggs", "List colon number one comma milk, number two comma eggs." },
    });
}

TEST(WrittenCuesTest, HomophonesChangeOnlyTheCountWordAndKeepTheTimes)
{
    const auto heard = cueWords("number one buy milk number to call mom number three rest");
    const auto mended = WrittenForm::mendCountHomophones(heard, std::vector<bool>(heard.size(), false));
    ASSERT_EQ(mended.size(), heard.size());
    for (std::size_t i = 0; i < heard.size(); ++i) {
        EXPECT_EQ(mended[i].word, i == 5 ? "two" : heard[i].word);
        EXPECT_EQ(mended[i].startFrame, heard[i].startFrame);
        EXPECT_EQ(mended[i].endFrame, heard[i].endFrame);
    }
    // A protected word (part of a spoken address) is never changed.
    std::vector<bool> guarded(heard.size(), false);
    guarded[5] = true;
    EXPECT_EQ(WrittenForm::mendCountHomophones(heard, guarded)[5].word, "to");
}

TEST(WrittenCuesTest, LetteredItemsAfterAnAnnouncementBecomeCapitals)
{
    expectCues({
        { "i need two things a pack the car and b lock the door", "I need two things. A, pack the car, and B, lock the door." },
        { "three quick points a budget b timeline c staffing", "Three quick points. A, budget, B, timeline, C, staffing." },
        // No announcement, a count out of step, or a lone article: no letters.
        { "i need a car and b lock the door", "I need a car and b lock the door." },
        { "two things a car and a boat", "Two things a car and a boat." },
        { "three things a pack the car and b lock the door", "Three things a pack the car and b lock the door." },
    });
}

TEST(WrittenCuesTest, GreetingsEndWithACommaAndClosingsSignOff)
{
    expectCues({
        { "hi maria the contract is signed and attached best regards tom",
            "Hi Maria, the contract is signed and attached. Best regards, Tom." },
        { "hey jordan i pushed the fix to staging |20 have a good weekend sam",
            "Hey Jordan, I pushed the fix to staging. Have a good weekend, Sam." },
        { "good morning everyone the build is green |20 thanks all", "Good morning everyone, the build is green. Thanks, all." },
        { "hi maria lopez the invoice is paid thanks", "Hi Maria Lopez, the invoice is paid. Thanks." },
        { "dear team |20 we ship on friday |20 cheers", "Dear team, we ship on Friday. Cheers." },
        // A name that is also a common word signs the closing; a common word after a greeting or
        // a closing is no name.
        { "the report is attached kind regards will", "The report is attached. Kind regards, Will." },
        { "the report is attached thanks mark", "The report is attached. Thanks, Mark." },
        { "the report is attached thanks again", "The report is attached. Thanks again." },
        { "hey look at this", "Hey look at this." },
        { "hello again it works", "Hello again it works." },
        // A closing word inside a sentence is none.
        { "thanks to the team we shipped on time", "Thanks to the team we shipped on time." },
        { "i hope you have a good weekend", "I hope you have a good weekend." },
        { "i want to say thanks", "I want to say thanks." },
        { "we did our best", "We did our best." },
        { "best regards to your family and see you at the party", "Best regards to your family and see you at the party." },
        // A spoken mark after the greeting is left to the formatter; an acronym's spelling is no name's.
        { "hi john comma thanks for the update", "Hi John comma thanks for the update." },
        { "see you there |20 cheers sam", "See you there. Cheers, Sam." },
        // A greeting and a thanks only: the thanks is the message.
        { "hi john thanks", "Hi John, thanks." },
    });
}

TEST(WrittenCuesTest, ShortPausesBeforeWordsThatCannotOpenAClauseGiveNoComma)
{
    expectCues({
        { "we should move the launch |8 to next week", "We should move the launch to next week." },
        { "the flight lands in boston |8 at noon", "The flight lands in boston at noon." },
        { "the first option |8 is to delay the launch", "The first option is to delay the launch." },
        // Other words keep their pause comma; a long pause still ends the sentence.
        { "we should move the launch |8 sadly", "We should move the launch, sadly." },
        { "we landed |20 in the morning we slept", "We landed. In the morning we slept." },
        // A correction's comma is the cue's, not the pause's.
        { "send it to john |10 no wait |8 to sarah", "Send it to John, no wait, to Sarah." },
    });
}

} // namespace
} // namespace sayloft
