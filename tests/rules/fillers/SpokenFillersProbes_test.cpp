/*
 * Calls the helpers behind the filler rules one at a time, with short UTF-16 texts and offsets
 * into them, so a failure points at one helper and not at the whole remover. The word sets come
 * first, then the key that words are looked up by, then the look-behind and look-ahead probes that
 * work on such keys within bounded windows. The repeat check follows, which reports both a verdict
 * and a range to remove. The last test covers the compiled patterns that the rules share. No test
 * depends on another or leaves state behind.
 */
#include "rules/fillers/SpokenFillersProbes.h"

#include <string>

#include <gtest/gtest.h>

#include "rules/fillers/SpokenFillersPatterns.h"
#include "rules/fillers/SpokenFillerWords.h"
#include "text/Text.h"

namespace sayloft::SpokenFillers {
namespace {


TEST(SpokenFillerWords, SetsHoldTheirListedWords)
{
    struct Expected {
        const WordSet& set;
        std::size_t size;
    };
    const Expected sets[] = {
        {functionWords(), 114},
        {objectAndHedgeWords(), 24},
        {copulaAndPerceptionVerbs(), 31},
        {interjectionWords(), 18},
        {subjectWords(), 27},
        {demonstrativeWords(), 4},
        {questionWords(), 7},
        {continuationWords(), 65},
        {finiteVerbs(), 36},
        {clauseVerbs(), 128},
        {conjunctionWords(), 12},
        {repeatableFunctionWords(), 66},
        {correctionCueWords(), 10},
        {lowercaseAfterConjunctionWords(), 47},
        {nounPhraseStartWords(), 48},
        {subjectPronouns(), 6},
        {prepositionAndDeterminerWords(), 26},
        {timeAndMannerWords(), 21},
        {tagQuestionWords(), 9},
        {auxiliaryVerbs(), 22},
        {negatedDoWords(), 3},
    };
    // A word added to or dropped from a list changes its size, so the number in the table has to
    // change with it. A failure prints the two sizes but no set name; since the expected sizes all
    // differ, the number still identifies the row.
    for (const Expected& expected : sets)
        EXPECT_EQ(expected.set.size(), expected.size);
}

TEST(SpokenFillerWords, AWordMayBelongToSeveralSets)
{
    EXPECT_TRUE(functionWords().contains(u"like"));
    EXPECT_TRUE(objectAndHedgeWords().contains(u"like"));
    EXPECT_TRUE(functionWords().contains(u"that"));
    EXPECT_TRUE(demonstrativeWords().contains(u"that"));
    // The unions: their own words and those of the sets they are built from.
    EXPECT_TRUE(clauseVerbs().contains(u"think"));
    EXPECT_TRUE(clauseVerbs().contains(u"is"));
    EXPECT_TRUE(clauseVerbs().contains(u"smell"));
    EXPECT_TRUE(nounPhraseStartWords().contains(u"anyone"));
    EXPECT_TRUE(nounPhraseStartWords().contains(u"everybody"));
    EXPECT_TRUE(nounPhraseStartWords().contains(u"those"));
    // A verb in clauseVerbs() must not leak into the words that can open a noun phrase.
    EXPECT_FALSE(nounPhraseStartWords().contains(u"think"));
}

TEST(SpokenFillerWords, WordsAreLookedUpByTheirKey)
{
    EXPECT_TRUE(functionWords().contains(wordKey(u"It\u2019s,")));
    EXPECT_TRUE(subjectWords().contains(wordKey(u"\u201CWe're\u201D")));
    EXPECT_TRUE(interjectionWords().contains(wordKey(u"Okay?!")));
    // The sets hold lower-case keys with a straight apostrophe, so raw text misses: "It's" is
    // absent although its key "it's" is found above. Pass words through wordKey() before a lookup.
    EXPECT_FALSE(functionWords().contains(u"It's"));
}

TEST(SpokenFillersProbes, WordKeyFoldsAndTrimsOnlyItsOwnCharacters)
{
    // Three steps show here: the capital is lowered, the typographic apostrophe becomes a straight
    // one, and the comma at the end is dropped.
    EXPECT_EQ(wordKey(u"It\u2019s,"), u"it's");
    EXPECT_EQ(wordKey(u"\"Hello!\""), u"hello");
    EXPECT_EQ(wordKey(u"\u201CYes\u2026\u201D"), u"yes");
    EXPECT_EQ(wordKey(u"STRASSE"), u"strasse");
    // Parentheses and straight single quotes are not trimmed, so a word wrapped in them keeps a
    // key that differs from the bare word's.
    EXPECT_EQ(wordKey(u"(um)"), u"(um)");
    EXPECT_EQ(wordKey(u"'quoted'"), u"'quoted'");
    // A word of nothing but trimmed punctuation gives the empty key, the same result as having no
    // word at all.
    EXPECT_EQ(wordKey(u"...,"), u"");
}

TEST(SpokenFillersProbes, EmptyWindowsGiveNothing)
{
    const std::u16string text = u"we tested it, right?";
    EXPECT_EQ(wordKeyBefore(text, 0), u"");
    EXPECT_EQ(wordKeyAfter(text, text.size()), u"");
    // A position past the end is accepted and reads as an empty window, so callers need not clamp
    // it first.
    EXPECT_EQ(wordKeyAfter(text, text.size() + 5), u"");
    EXPECT_FALSE(verbBefore(text, 0));
    EXPECT_FALSE(questionAhead(text, text.size()));
    EXPECT_FALSE(tagQuestionAhead(text, text.size()));
    EXPECT_FALSE(directQuestionAhead(text, text.size()));
    EXPECT_FALSE(finiteVerbAhead(text, text.size()));
    EXPECT_FALSE(leadingCorrectionFollows(text, text.size()));
    EXPECT_FALSE(correctionCueFollows(text, text.size()));
    // The first call has no word in front of the filler and the second has none behind it. Both
    // count as noRepeat, which differs from a repeat that was found but has to stay.
    EXPECT_EQ(repeatedPhraseAfterFiller(text, 0, 0).kind, RepeatCheck::Kind::noRepeat);
    EXPECT_EQ(repeatedPhraseAfterFiller(text, 2, text.size()).kind, RepeatCheck::Kind::noRepeat);
}

TEST(SpokenFillersProbes, WindowsAreBoundedAndStayUtf16)
{
    const std::u16string text = u"is " + std::u16string(50, u'x') + u" ok";
    // The word before the end lies inside the last 40 units; "is" lies beyond them.
    EXPECT_EQ(wordKeyBefore(text, text.size() - 3), std::u16string(40, u'x'));
    // Reading forward is cut the same way: the run of x fills offsets 3 to 52, and only 3 to 42
    // are read. A long word therefore yields a key that is just its first 40 units.
    EXPECT_EQ(wordKeyAfter(text, 3), std::u16string(40, u'x'));

    // A window cut between the halves of a surrogate pair stays UTF-16 and does no harm.
    std::u16string emoji;
    for (int i = 0; i < 30; ++i)
        emoji += u"\U0001F600";
    // Thirty emoji are 60 units, with the leading halves at even offsets. A window of 40 units
    // ending before offset 59 starts at 19, an odd offset, so its first unit is a trailing half.
    const std::u16string_view window = windowBefore(emoji, emoji.size() - 1, 40);
    EXPECT_EQ(window.size(), 40u);
    EXPECT_TRUE(U16_IS_TRAIL(window.front()));
    EXPECT_FALSE(verbBefore(emoji, emoji.size() - 1));
    EXPECT_EQ(wordKeyAfter(emoji, 1).size(), 40u);
}

TEST(SpokenFillersProbes, OutsideProtectedRanges)
{
    // A range is a location and a length, so {0, 5} covers offsets 0 to 4. It only touches {5, 3},
    // which starts at 5, and touching is allowed; one unit more, as in {0, 6}, overlaps.
    EXPECT_TRUE(isOutsideProtectedRanges(TextRange{0, 5}, {}));
    EXPECT_TRUE(isOutsideProtectedRanges(TextRange{0, 5}, {TextRange{5, 3}}));
    EXPECT_FALSE(isOutsideProtectedRanges(TextRange{0, 6}, {TextRange{5, 3}}));
    // The first protected range misses offset 6 and the second covers 5 to 7, so one overlap
    // anywhere in the list is enough to refuse.
    EXPECT_FALSE(isOutsideProtectedRanges(TextRange{6, 1}, {TextRange{1, 1}, TextRange{5, 3}}));
}

TEST(SpokenFillersProbes, CorrectionsAfterAFiller)
{
    EXPECT_FALSE(leadingCorrectionFollows(u"I mean Tuesday", 0));
    EXPECT_TRUE(leadingCorrectionFollows(u"I meant Tuesday", 0));
    EXPECT_TRUE(leadingCorrectionFollows(u"No, Tuesday", 0));
    EXPECT_TRUE(leadingCorrectionFollows(u"scratch that", 0));
    EXPECT_TRUE(leadingCorrectionFollows(u"let me correct that", 0));
    EXPECT_FALSE(leadingCorrectionFollows(u"let me see", 0));
    EXPECT_FALSE(leadingCorrectionFollows(u"actually Tuesday", 0));

    EXPECT_TRUE(correctionCueFollows(u"I mean Tuesday", 0));
    EXPECT_TRUE(correctionCueFollows(u"I meant Tuesday", 0));
    EXPECT_TRUE(correctionCueFollows(u"actually, Tuesday", 0));
    EXPECT_TRUE(correctionCueFollows(u"Sorry Tuesday", 0));
    EXPECT_FALSE(correctionCueFollows(u"I think Tuesday", 0));
    EXPECT_FALSE(correctionCueFollows(u"Tuesday", 0));
    // Only the 24 units from the position are read.
    EXPECT_FALSE(correctionCueFollows(u"                         no", 0));
}

TEST(SpokenFillersProbes, QuestionsAhead)
{
    // The search for the question mark ends at a full stop or a line break, but a comma does not
    // stop it.
    EXPECT_FALSE(questionAhead(u"is it. Yes?", 0));
    EXPECT_TRUE(questionAhead(u"is it, right?", 0));
    EXPECT_FALSE(questionAhead(u"is it\nright?", 0));
    // The question mark sits at offset 160, beyond the reach of the look-ahead, so a distant
    // question does not influence a filler here.
    EXPECT_FALSE(questionAhead(std::u16string(160, u'a') + u"?", 0));

    // A tag needs a comma or semicolon, then a known tag word in any case, then the question mark.
    // The three refusals below each break one part: no mark before "right", a full stop before it,
    // and a word that is not a tag.
    EXPECT_TRUE(tagQuestionAhead(u"it works, right?", 0));
    EXPECT_TRUE(tagQuestionAhead(u"it works; OK?", 0));
    EXPECT_FALSE(tagQuestionAhead(u"it works right?", 0));
    EXPECT_FALSE(tagQuestionAhead(u"it works. Right?", 0));
    EXPECT_FALSE(tagQuestionAhead(u"it works, really?", 0));

    EXPECT_TRUE(directQuestionAhead(u"is he coming?", 0));
    EXPECT_FALSE(directQuestionAhead(u"is he coming.", 0));
    // A finite verb after a clause break starts a new clause.
    EXPECT_FALSE(directQuestionAhead(u"he is fine, is it?", 0));
    EXPECT_FALSE(directQuestionAhead(u"he is fine, and is it?", 0));
    // The part after the comma has no finite verb, so it still belongs to the same question.
    EXPECT_TRUE(directQuestionAhead(u"he is fine, the thing?", 0));
}

TEST(SpokenFillersProbes, VerbsBeforeAndAhead)
{
    // The offset equals the length of the text, so the search runs backwards from its end.
    // "tested" counts as a verb while "red" does not: ending in "ed" is not enough.
    EXPECT_TRUE(verbBefore(u"we tested", 9));
    EXPECT_FALSE(verbBefore(u"the red", 7));
    // The verb need not be the nearest word; the search steps back over "red" and "the" to reach
    // "think".
    EXPECT_TRUE(verbBefore(u"I think the red", 15));
    // A clause break ends the search, the word carrying it untested.
    EXPECT_FALSE(verbBefore(u"we worked, the red", 18));
    EXPECT_FALSE(verbBefore(u"I was done, the red", 19));
    // Only the last 12 words count.
    EXPECT_FALSE(verbBefore(u"I think a b c d e f g h i j k l", 31));

    EXPECT_TRUE(finiteVerbAhead(u"the thing is broken", 0));
    EXPECT_FALSE(finiteVerbAhead(u"the thing, is broken", 0));
    // Five words are examined: "is" comes sixth here and goes unseen, and comes fifth in the next
    // line and is found.
    EXPECT_FALSE(finiteVerbAhead(u"a b c d e is", 0));
    EXPECT_TRUE(finiteVerbAhead(u"a b c d is", 0));
}

// One row of the repeat table. The offsets that the check takes are found by searching for these
// strings, so a row can be edited without counting units by hand.
struct RepeatCase {
    std::string text;
    std::string beforeWord; // the word before the filler with its comma (first occurrence)
    std::string afterWord;  // the text from the word after the filler (first occurrence after it)
    RepeatCheck::Kind kind;
    std::string removed; // the removable text, for removable
};

TEST(SpokenFillersProbes, RepeatedPhraseAfterFiller)
{
    // Three outcomes are told apart. A removable repeat gives up its second copy with the spaces
    // behind it, as "the  " shows. noRepeat means the words differ, and a doubled space inside the
    // phrase already makes them differ. notRemovable means the words do repeat but must stay:
    // nothing follows in the sentence or on the line, the phrase ends in a content word such as
    // "store", or it is four words long.
    const RepeatCase cases[] = {
        {"to the, you know, the store", "the,", "the store", RepeatCheck::Kind::removable, "the "},
        {"to the, you know, the  store", "the,", "the  store", RepeatCheck::Kind::removable, "the  "},
        {"we need to, like, we need to fix it", "to,", "we need to fix", RepeatCheck::Kind::removable, "we need to "},
        {"we\u2019re, like, we're happy", "we\u2019re,", "we're happy", RepeatCheck::Kind::removable, "we're "},
        {"go to, like, go  to it", "to,", "go  to", RepeatCheck::Kind::noRepeat, ""},
        {"to the, you know, a store", "the,", "a store", RepeatCheck::Kind::noRepeat, ""},
        {"to the, you know, the", "the,", "the", RepeatCheck::Kind::notRemovable, ""},
        {"the store, like, the store is", "store,", "the store is", RepeatCheck::Kind::notRemovable, ""},
        {"we want to go, like, we want to go home", "go,", "we want to go home", RepeatCheck::Kind::notRemovable, ""},
        {"to the, like, the. Then", "the,", "the. Then", RepeatCheck::Kind::notRemovable, ""},
        {"to the, like, the\nstore", "the,", "the\nstore", RepeatCheck::Kind::notRemovable, ""},
        {"to 3, like, 3 more", "3,", "3 more", RepeatCheck::Kind::noRepeat, ""},
    };
    for (const RepeatCase& c : cases) {
        const std::u16string text = text::fromUtf8(c.text);
        // Subtracting one leaves the offset on the comma. In "to the, you know, the store", "the,"
        // starts at 3 and is four units long, so beforeEnd is 3 + 4 - 1 = 6.
        const std::size_t beforeEnd = text.find(text::fromUtf8(c.beforeWord)) + text::fromUtf8(c.beforeWord).size() - 1;
        // Starting at beforeEnd skips the first copy of the phrase. In the same example the search
        // for "the store" gives 18; in rows where the text is just "the", a search from 0 would
        // stop at the copy before the filler.
        const std::size_t afterStart = text.find(text::fromUtf8(c.afterWord), beforeEnd);
        const RepeatCheck check = repeatedPhraseAfterFiller(text, beforeEnd, afterStart);
        EXPECT_EQ(check.kind, c.kind) << c.text;
        // The range is read for removable repeats alone; the other rows leave their expected text
        // empty.
        if (c.kind == RepeatCheck::Kind::removable) {
            EXPECT_EQ(text::toUtf8(substring(text, check.range)), c.removed) << c.text;
        }
    }
}

TEST(SpokenFillersPatterns, AllCompile)
{
    // Each accessor returns a pointer, and a null one would mean there is no compiled pattern to
    // match with.
    for (const icu::RegexPattern* pattern :
        {fillerCueRegex(), conjunctionLikeRegex(), quantityStartRegex(), leadingFillerRegex(),
            interjectedFillerRegex(), trailingFillerRegex(), romanNumeralRegex(), listLabelRegex(),
            sentenceEndRegex(), fillerAtEndRegex()})
        EXPECT_NE(pattern, nullptr);
    // 359 characters; "€" and "£" take 3 and 2 bytes in UTF-8.
    EXPECT_EQ(text::graphemeCount(quantityStartRegexPattern()), 359u);
    // The two currency signs add 2 and 1 bytes to the character count, 359 + 3 = 362, so every
    // other character must be ASCII.
    EXPECT_EQ(text::toUtf8(quantityStartRegexPattern()).size(), 362u);
}

} // namespace
} // namespace sayloft::SpokenFillers
