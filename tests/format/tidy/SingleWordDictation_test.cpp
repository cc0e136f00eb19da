/*
 * Checks how a dictation of one word is written: normalizeSingleWord gives the cleaned word, or
 * nullopt when the text is not one plain word. The two helpers for capitals and non-letters are
 * then tested directly.
 */
#include "format/tidy/SingleWordDictation.h"
#include "text/Text.h"

#include <gtest/gtest.h>

namespace sayloft::DeterministicFormat {
namespace {

TEST(SingleWordDictation, Normalises)
{
    struct Case {
        std::u16string input;
        std::optional<std::u16string> expected;
    };
    // A full stop is dropped but "!" and "?" stay. A leading capital is lowered unless the word is
    // a weekday, a form of "I", the lone "A" or has further capitals, as "NASA" does. Fillers go
    // first, so "um, Yes?" still counts as one word.
    const Case cases[] = {
        {u"Hello.", u"hello"},
        {u"Hi!", u"hi!"},
        {u"Really?", u"really?"},
        {u"Monday.", u"Monday"},
        {u"i", u"I"},
        {u"i'm", u"I'm"},
        {u"A", u"A"},
        {u"um, Yes?", u"yes?"},
        {u"  Thanks \t", u"thanks"},
        {u"NASA.", u"NASA"},
        {u"iPhone", u"iPhone"},
        {u"Don't.", u"don't"},
        {u"(Yes)", u"yes"},
        {u"\"Yes,\"", u"yes"},
        {u"Éclair.", u"éclair"},
        {u"um", std::nullopt},
        {u"um uh", std::nullopt},
        {u"3pm", std::nullopt},
        {u"e-mail", std::nullopt},
        {u"U.S.", std::nullopt},
        {u"hello world", std::nullopt},
        {u"hello\nworld", std::nullopt},
        {u"example.com", std::nullopt},
        {u"?!", std::nullopt},
        {u"", std::nullopt},
        {u" \n ", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(normalizeSingleWord(c.input), c.expected) << text::toUtf8(c.input);
}

TEST(SingleWordDictation, DecapitalizeAndNonLetters)
{
    EXPECT_EQ(decapitalizeWord(u"Thanks"), u"thanks");
    EXPECT_EQ(decapitalizeWord(u"OK"), u"OK");
    EXPECT_EQ(decapitalizeWord(u"friday"), u"Friday");
    EXPECT_EQ(decapitalizeWord(u"i’d"), u"I’d");
    EXPECT_TRUE(containsNonLetter(u"e-mail"));
    // Neither a curly apostrophe nor a combining accent counts as a non-letter.
    EXPECT_FALSE(containsNonLetter(u"don’t"));
    EXPECT_FALSE(containsNonLetter(u"cafe\u0301"));
    EXPECT_FALSE(containsNonLetter(u""));
}

} // namespace
} // namespace sayloft::DeterministicFormat
