/*
 * Drives the complete remover from input text to final text and recorded edits. The conjunction
 * pass runs first, then the token passes repeat on its output, so several expected results here
 * need more than one step. Most tests are tables of inputs that change or must stay as they are.
 * The rest cover the edit list, the limits on characters and cues beyond which a text is left
 * alone, the cue counter against its pattern, and use from several threads.
 */
#include "rules/fillers/SpokenFillers.h"

#include <random>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "rules/fillers/SpokenFillersPatterns.h"
#include "tests/rules/fillers/SpokenFillersTestSupport.h"
#include "text/RegexMatch.h"
#include "text/Text.h"

namespace sayloft {
namespace {

using testing::expectRemovals;
using testing::expectUnchanged;
using testing::withoutFillers;

TEST(SpokenFillersRemove, RecordsOneEditWithTheWholeInput)
{
    FormatEdits edits;
    // Two kinds of pass work on this text. The conjunction pass takes "So like, We" and "but like,
    // you know, we", lowering the capital of "We"; a token pass then drops the trailing "you
    // know". Still, one edit covers it all.
    const std::string input = "So like, We tried. It was fine but like, you know, we left, you know.";
    EXPECT_EQ(withoutFillers(input, true, &edits), "So we tried. It was fine but we left.");
    ASSERT_EQ(edits.size(), 1u);
    EXPECT_EQ(edits[0].rule, u"spokenFiller");
    // The input of the call, not the text after the conjunction pass.
    EXPECT_EQ(edits[0].before, text::fromUtf8(input));
    EXPECT_EQ(edits[0].after, u"So we tried. It was fine but we left.");
}

TEST(SpokenFillersRemove, AppendsToTheCallersEdits)
{
    // The list arrives with an entry from another rule. The remover must add behind it, neither
    // clearing nor reordering what the caller already holds.
    FormatEdits edits{FormatEdit{u"explicit-name-correction", u"a", u"b"}};
    withoutFillers("the thing, like, is broken", true, &edits);
    ASSERT_EQ(edits.size(), 2u);
    EXPECT_EQ(edits[0].rule, u"explicit-name-correction");
    EXPECT_EQ(edits[1].rule, u"spokenFiller");
}

TEST(SpokenFillersRemove, EmptyAndFillerFreeTextsComeBackUnchanged)
{
    // Here "like" and "you know" mostly lack the comma that a filler needs. "He was like, whoa."
    // does have it and still stays, because the word introduces speech.
    expectUnchanged({
        "",
        "   ",
        "We should meet on Monday at the office.",
        "I like it.",
        "It looks like rain.",
        "He was like, whoa.",
        "Wait like five minutes.",
        "You know the answer.",
        "Do you know the answer?",
        "We like you, you know the drill.",
    });
}

TEST(SpokenFillersRemove, ConjunctionRuns)
{
    // The run of fillers disappears together with its commas, while openers such as "Yeah" and
    // "Okay" get a comma of their own. The next word no longer starts a sentence, so "We" and
    // "We’re" are lowered. Names, words in capitals such as "NASA" and "WE", and a word behind a
    // quotation mark keep their case.
    expectRemovals({
        {"It was fine but like, you know, we left", "It was fine but we left"},
        {"It was fine but like, like, we left", "It was fine but we left"},
        {"Yeah like, it works", "Yeah, it works"},
        {"Okay like, so what now?", "Okay, so what now?"},
        {"It broke. Well like, we fixed it.", "It broke. Well, we fixed it."},
        {"We tried but like, We won", "We tried but we won"},
        {"We tried but like, We’re done", "We tried but we’re done"},
        {"We tried so like, \"We won\" they said", "We tried so \"We won\" they said"},
        {"We tried but like, Sarah won", "We tried but Sarah won"},
        {"They called and like, NASA answered", "They called and NASA answered"},
        {"They called and like, WE answered", "They called and WE answered"},
        {"I stayed because like, it rained", "I stayed because it rained"},
        {"I stayed cuz like, it rained", "I stayed cuz it rained"},
    });
}

TEST(SpokenFillersRemove, ConjunctionRunsBeforeAQuantityKeepTheirLike)
{
    // Before an amount "like" means "about", so removing it would change the statement. The amount
    // may be digits, a currency sign, a number word, or a phrase such as "a couple" or "a dozen".
    expectUnchanged({
        "We waited and like, five minutes later it came",
        "It costs so like, $20 now",
        "It costs so like, \u20AC20 or so like, \u00A315",
        "We need and like, 3 more chairs",
        "We walked and like, a couple of miles",
        "We ate then like, a dozen eggs",
        "It went up by like, 40% overnight",
    });
}

TEST(SpokenFillersRemove, ConjunctionLeadsMustStandAlone)
{
    // "also" ends in "so" and "door" in "or": neither is a lead word; a yeah/okay/ok/well lead
    // only counts at a sentence or clause start.
    expectUnchanged({
        "It works also like, a charm",
        "Open the door like, a normal person",
        "It was fine yeah like, fine",
    });
}

TEST(SpokenFillersRemove, SentenceInitialFillers)
{
    // A filler that opens the sentence hands its capital to the next word, unless that word has a
    // spelling of its own, as "iPhone" does. After "So" both commas go with the filler, and "we"
    // stays in lower case because "So" carries the capital.
    expectRemovals({
        {"Like, we should go.", "We should go."},
        {"Like, you know, we should go.", "We should go."},
        {"So, like, we should go.", "So we should go."},
        {"So, like, you know, we should go.", "So we should go."},
        {"It works. Like, we should ship it.", "It works. We should ship it."},
        {"It works. You know, we should ship it.", "It works. We should ship it."},
        {"It works!\nLike, we should ship it.", "It works!\nWe should ship it."},
        {"It works. Like, iPhone sales grew.", "It works. iPhone sales grew."},
        {"It works. Like, \"quoted\" words stay.", "It works. \"quoted\" words stay."},
    });
}

TEST(SpokenFillersRemove, HesitationsAreLeftToTheTidyPass)
{
    // Only "like" and "you know" are this remover's; "um" stays for the tidy pass to drop.
    expectRemovals({{"So, um, like, we should go.", "So, um, we should go."}});
}

TEST(SpokenFillersRemove, FillerAtTheVeryStartStaysWhenTheDictationContinuesASentence)
{
    // With capitalizeFirst off, the start of the text is not a sentence start, so the opening
    // filler stays even behind "So".
    expectUnchanged({"Like, you know, we should go.", "So, like, we should go."}, false);
    // The full stop inside the text begins a new sentence whatever the flag says, so this filler
    // goes and "we" gets its capital.
    expectRemovals({{"and then. Like, we should go.", "and then. We should go."}}, false);
}

TEST(SpokenFillersRemove, InterjectedLikeAsFillerGoes)
{
    // What follows decides about the comma. "is broken" continues the clause, so both commas go;
    // "we don't know" and "she's funny" start a clause with their own subject, so one comma stays,
    // as it does before the correction "no wait". In "They, like, like it." only the filler goes
    // and the verb is kept.
    expectRemovals({
        {"The thing, like, is broken.", "The thing is broken."},
        {"We need to, like, get it done.", "We need to get it done."},
        {"It was, like, the best day.", "It was the best day."},
        {"It was, like, amazing.", "It was amazing."},
        {"The problem is, like, we don't know.", "The problem is, we don't know."},
        {"My friend, like, she's funny.", "My friend, she's funny."},
        {"I, like, think so.", "I think so."},
        {"They, like, like it.", "They like it."},
        {"It takes about, like, you know, 5 minutes.", "It takes about 5 minutes."},
        {"Monday, like, no wait, Tuesday.", "Monday, no wait, Tuesday."},
    });
}

TEST(SpokenFillersRemove, MeaningfulLikeStays)
{
    // A form of "be" in front does not settle the matter alone: "It was, like, amazing." loses its
    // filler in the test above, while "It's, like, red." keeps it. The same holds for numbers:
    // "about, like, 5 minutes" stays, but with "you know" in between both fillers go.
    expectUnchanged({
        // A verb.
        "I like it.",
        "We like pizza, you know?",
        // A comparison after a copula or a perception verb.
        "It looks, like, huge.",
        "It's, like, red.",
        "It tastes, like, chicken.",
        // An approximation before a number.
        "It takes about, like, 5 minutes.",
        // An example name.
        "Visit a city, like, Paris.",
        // An enumeration after a copula.
        "The colours are bright, like, red, green, and blue.",
        // List labels.
        "Pick A, you know, B.",
        "Item i, like, ii.",
        // A filler that closes the sentence after a function word.
        "That's what it's for, like.",
        // Before a question mark.
        "Well is it, like?",
    });
}

TEST(SpokenFillersRemove, YouKnowAsFillerGoesAndAsVerbStays)
{
    expectRemovals({
        {"It was great, you know.", "It was great."},
        {"We like, you know, pizza.", "We like pizza."},
        {"So, you know, is he coming?", "So, is he coming?"},
        {"So, you know, is fine.", "So is fine."},
        {"I said word, like, you know.", "I said word."},
    });
    // A closing "you know" before a question mark is a real question to the listener, unlike the
    // same words before a full stop.
    expectUnchanged({"You know the answer.", "I know you know the answer.", "It was great, you know?"});
}

TEST(SpokenFillersRemove, Restarts)
{
    // When the speaker starts over, the second copy of the phrase goes along with the filler. The
    // first copy stays, so "You, you know, you should" becomes "You should" with its capital
    // intact.
    expectRemovals({
        {"I went to the, you know, the store.", "I went to the store."},
        {"We need to, like, we need to fix it.", "We need to fix it."},
        {"You, you know, you should try it.", "You should try it."},
        {"It broke. You, you know, you should try it.", "It broke. You should try it."},
        // A repetition ending in a content word, or of four words, keeps the comma.
        {"I went to the store, like, the store is closed.", "I went to the store, the store is closed."},
        {"we want to go, like, we want to go home.", "we want to go, we want to go home."},
    });
}

TEST(SpokenFillersRemove, FillersInsideProtectedSpansStay)
{
    // Quotes, straight or curly, and backticks protect what they enclose. The last two rows have
    // neither: a text that talks about the word itself is protected as well.
    expectUnchanged({
        "She wrote \"but like, you know, we left\" on the board.",
        "She wrote \"the thing, like, is broken\" on the board.",
        "She wrote \u201Cthe thing, like, is broken\u201D on the board.",
        "He typed `Like, we should go` in the chat.",
        "He keeps saying the word um, like, all the time.",
        "The words are like, you know, and so on.",
    });
    // A filler next to a quote goes; the quoted text is untouched.
    expectRemovals({{"The thing, like, is \"like, you know, broken\".", "The thing is \"like, you know, broken\"."}});
}

TEST(SpokenFillersRemove, TextsOfOnlyFillers)
{
    // Removing would leave one word or none: the input stands and nothing is recorded.
    expectUnchanged({
        "Like.",
        "Like, like.",
        "Like, you know, like.",
        "Like, yes.",
        "You know, fine.",
        "like, like, like",
    });
    // The same inputs must also stand when the dictation continues a sentence, so the result does
    // not hinge on the capitalising flag.
    expectUnchanged({"Like, yes.", "like, like, like"}, false);
    // The last filler is read as the sentence's own words and keeps them two.
    expectRemovals({
        {"Like, you know.", "You know."},
        {"You know, like, you know.", "You know."},
    });
}

// A text of `characters` grapheme clusters that holds a removable filler.
std::string textOfCharacters(std::size_t characters, bool combiningMarks)
{
    // The filler sits at the front, so a text that comes back unchanged was refused for its length
    // and not for want of something to remove. The sentence is always written whole; ask for at
    // least its 27 characters.
    const std::string sentence = "The thing, like, is broken.";
    std::string text = sentence;
    // "é" written as e + combining acute: two code units, one character.
    const std::string padding = combiningMarks ? " e\xCC\x81" : " e";
    // Bytes equal characters here because the sentence is plain ASCII.
    std::size_t count = sentence.size();
    for (; count + 2 <= characters; count += 2)
        text += padding;
    // Padding comes in pairs, so an odd remainder needs one more character. For 8000, 3986 pairs
    // after the 27 characters give 7999 and the full stop completes it; for 8001, 3987 pairs fit
    // exactly.
    if (count < characters)
        text += ".";
    return text;
}

TEST(SpokenFillersRemove, CharacterLimitCountsGraphemeClusters)
{
    // With combining marks the text at the limit has 3986 extra code units, 11986 in all, and must
    // still be processed. A limit measured in code units would refuse it.
    for (bool combining : {false, true}) {
        const std::string atLimit = textOfCharacters(8000, combining);
        // Checks the helper first: with a wrong length the expectations below would test nothing
        // about the limit.
        ASSERT_EQ(text::graphemeCount(text::fromUtf8(atLimit)), 8000u);
        const std::string expected = "The thing is broken." + atLimit.substr(std::string("The thing, like, is broken.").size());
        EXPECT_EQ(withoutFillers(atLimit), expected);

        const std::string overLimit = textOfCharacters(8001, combining);
        ASSERT_EQ(text::graphemeCount(text::fromUtf8(overLimit)), 8001u);
        // One character over, the whole text is returned with no edit recorded, although its
        // filler could be removed.
        expectUnchanged({overLimit});
    }
}

TEST(SpokenFillersRemove, CueLimit)
{
    // Each sentence holds one cue, so this text sits exactly on the limit of 80.
    std::string text;
    for (int i = 0; i < 80; ++i)
        text += "The thing, like, is broken. ";
    FormatEdits edits;
    std::string expected;
    for (int i = 0; i < 80; ++i)
        expected += "The thing is broken. ";
    EXPECT_EQ(withoutFillers(text, true, &edits), expected);
    EXPECT_EQ(edits.size(), 1u);

    // The 81st cue leaves every filler in place, the first 80 included; the text is not cleaned up
    // to the limit.
    expectUnchanged({text + "The thing, like, is broken."});
    // Cues are counted after punctuation too, in any case.
    expectUnchanged({text + "It works. LIKE, it does."});
}

TEST(SpokenFillersCues, CountingAgreesWithTheCuePattern)
{
    // Pieces are joined without separators, so cues appear at the start, after marks, after
    // various spaces and line breaks, and glued to other letters. The test does not say which of
    // them count, just that both ways of counting agree.
    const std::vector<std::u16string> pieces{u"like,", u"LIKE,", u"Like", u"you know,", u"You Know,", u"you  know,",
        u",", u".", u"!", u"?", u"\u2026", u"\n", u" ", u"\t", u"\r", u"\u00A0", u"\u2028", u"x", u"e,", u"\u212Aike,"};
    // A fixed seed repeats the same texts on each run with a given standard library, so a failure
    // can be reproduced.
    std::mt19937 random(12);
    std::uniform_int_distribution<std::size_t> pick(0, pieces.size() - 1);
    std::uniform_int_distribution<int> length(0, 24);
    for (int round = 0; round < 4000; ++round) {
        std::u16string text;
        for (int i = length(random); i > 0; --i)
            text += pieces[pick(random)];
        // The limit of 1000 is out of reach: at most 24 pieces of up to 10 units make 240 units.
        // The counter therefore never stops early and its total can be compared with the
        // pattern's.
        ASSERT_EQ(SpokenFillers::fillerCueCount(text, 1000), regex::numberOfMatches(SpokenFillers::fillerCueRegex(), text))
            << text::toUtf8(text);
    }
}

TEST(SpokenFillersCues, CountingStopsOncePastTheLimit)
{
    std::u16string text;
    for (int i = 0; i < 200; ++i)
        text += u"so, like, ";
    // The text holds 200 cues, yet the result is the limit plus one. That is enough to tell that
    // the limit is exceeded without scanning the rest.
    EXPECT_EQ(SpokenFillers::fillerCueCount(text, 80), 81u);
    // The comma that ends a cue is not the mark of the next one.
    EXPECT_EQ(SpokenFillers::fillerCueCount(u"like, like, like,", 80), 2u);
    // Several line breaks and a space in front of one cue still count it once.
    EXPECT_EQ(SpokenFillers::fillerCueCount(u"\n\n\n \nyou know, ok", 80), 1u);
}

TEST(SpokenFillersRemove, SafeFromManyThreadsAtOnce)
{
    const std::vector<std::string> inputs{
        "It was fine but like, you know, we left",
        "I went to the, you know, the store.",
        "So, you know, is he coming?",
        "She wrote \"the thing, like, is broken\" on the board.",
        "It works. Like, iPhone sales grew.",
    };
    // The reference results are computed on this thread before the others start.
    std::vector<std::string> expected;
    for (const std::string& input : inputs)
        expected.push_back(withoutFillers(input));

    std::vector<std::thread> threads;
    // Each thread writes to its own element and the vector is never resized while they run, so no
    // lock is needed.
    std::vector<int> mismatches(4, 0);
    for (std::size_t t = 0; t < mismatches.size(); ++t) {
        // The index is captured by value because the loop changes it while threads run. Everything
        // else is captured by reference and outlives the threads, which are joined below.
        threads.emplace_back([&, t] {
            for (int round = 0; round < 50; ++round) {
                // Adding the thread number shifts the starting input, so the threads tend to work
                // on different texts at the same moment: thread 0 begins with input 0, thread 3
                // with input 3.
                for (std::size_t i = 0; i < inputs.size(); ++i)
                    mismatches[t] += withoutFillers(inputs[(i + t) % inputs.size()]) != expected[(i + t) % inputs.size()];
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    // The counters are read after all joins, when no thread can still be writing to them.
    for (int count : mismatches)
        EXPECT_EQ(count, 0);
}

// Neighbouring fillers share a comma, so their removals overlap and one has to wait for a later
// pass. This chain has four fillers and so uses up all four passes.
TEST(SpokenFillersRemove, TokenPassesRunUntilTheTextSettles)
{
    // Every pass removes one filler of the chain; the fourth pass's output is taken as it is.
    expectRemovals({
        {"I said word, like, you know, like, you know.", "I said word."},
    });
}

} // namespace
} // namespace sayloft
