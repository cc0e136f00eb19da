/*
 * Runs phrase lists through the same path as real use and compares the resulting text: layered()
 * merges the shared, developer and personal lists, compile() turns the merged rows into an ordered
 * list, and apply() rewrites the text with it. The cases fix three kinds of rule: where a phrase
 * may match (whole words, any letter case), how far its characters count as plain text, and which
 * row survives when several share a key. A few tests stop after compile() or call keyVariants()
 * alone, because skipped rows and merged keys show in the list itself and not in the rewritten
 * text.
 */
#include "rules/common/CorrectionsCompiler.h"

#include <gtest/gtest.h>

namespace sayloft::Corrections {
namespace {

// The personal list comes first because most cases need only that one, while layered() takes it
// last, after the shared and developer lists.
std::u16string run(const std::vector<Phrase>& personal, std::u16string text,
    const std::vector<Phrase>& shared = {}, const std::vector<Phrase>& developer = {})
{
    // The two flags follow from whether a list holds rows, so a case switches a pack on just by
    // filling it.
    const auto list = compile(layered(shared, developer, personal, !shared.empty(), !developer.empty()));
    return Corrections::apply(list, std::move(text));
}

TEST(CorrectionsCompilerTest, WholeWordCaseInsensitiveReplacements)
{
    const std::vector<Phrase> chat { { u"chat gpt", u"ChatGPT" } };
    const std::vector<Phrase> cat { { u"cat", u"dog" } };
    const std::vector<Phrase> cafe { { u"café", u"Café" } };
    struct Case {
        const std::vector<Phrase>* entries;
        std::u16string in, out;
    };
    // The third case has no space in its input and still matches, through the space-free variant
    // of the key. The underscore in the fourth counts as a word character, so no word ends there
    // and the text stays.
    const std::vector<Case> cases = {
        { &chat, u"ask chat gpt now", u"ask ChatGPT now" },
        { &chat, u"Chat GPT said", u"ChatGPT said" },
        { &chat, u"chatgpt", u"ChatGPT" },
        { &chat, u"chat gpts and chatgpt_x", u"chat gpts and chatgpt_x" },
        { &cat, u"concatenate cats", u"concatenate cats" },
        { &cat, u"a cat. (cat)", u"a dog. (dog)" },
        { &cat, u"CAT", u"dog" },
        // Letters outside ASCII are escaped in the pattern and still match in any case.
        { &cafe, u"Zum CAFÉ gehen", u"Zum Café gehen" },
        { &cafe, u"cafés", u"cafés" },
    };
    // The failure label narrows each UTF-16 unit to one char, so accented letters may print
    // wrongly there; the comparison itself uses the full strings.
    for (const auto& c : cases)
        EXPECT_EQ(run(*c.entries, c.in), c.out) << std::string(c.in.begin(), c.in.end());
}

TEST(CorrectionsCompilerTest, LongestKeyFirst)
{
    // If the shorter key ran first it would take the first two words and leave "four" behind.
    EXPECT_EQ(run({ { u"chat gpt", u"ChatGPT" }, { u"chat gpt four", u"GPT-4" } }, u"use chat gpt four"), u"use GPT-4");
}

TEST(CorrectionsCompilerTest, ReplacementAndPhraseAreLiteral)
{
    // A regex replacement would read $1 as a group reference; here the dollar signs and the
    // backslash must arrive unchanged.
    EXPECT_EQ(run({ { u"price", u"$1 \\0 $" } }, u"the price"), u"the $1 \\0 $");
    // As a regex, a.b would also match "acb", so the second word staying put proves that the dot
    // is escaped.
    EXPECT_EQ(run({ { u"a.b", u"x" } }, u"a.b acb"), u"x acb");
    EXPECT_EQ(run({ { u"c++ code", u"C++" } }, u"write c++ code"), u"write C++");
    // \E closes a \Q quotation in ICU patterns, so a phrase holding it would break escaping done
    // by plain \Q...\E wrapping.
    EXPECT_EQ(run({ { u"(\\E)", u"ok" } }, u"see (\\E) here"), u"see ok here");
    EXPECT_EQ(run({ { u"smile 😀", u"😊" } }, u"smile 😀 now"), u"😊 now");
}

TEST(CorrectionsCompilerTest, BlankPhrasesAreSkipped)
{
    EXPECT_TRUE(compile({ { u"", u"x" }, { u" \t", u"y" } }).empty());
}

TEST(CorrectionsCompilerTest, KeyVariants)
{
    using Keys = std::vector<std::u16string>;
    // The joined form is added where the replacement is itself the phrase written as one word. The
    // next phrase keeps its space in the replacement and gets no joined form, and the last has no
    // space to drop.
    EXPECT_EQ(keyVariants(Phrase { u"chat gpt", u"ChatGPT" }), (Keys { std::u16string(u"chat gpt"), std::u16string(u"chatgpt") }));
    EXPECT_EQ(keyVariants(Phrase { u"new york", u"New York" }), Keys { std::u16string(u"new york") });
    EXPECT_EQ(keyVariants(Phrase { u"gpt", u"GPT" }), Keys { std::u16string(u"gpt") });
}

TEST(CorrectionsCompilerTest, LayersLaterWins)
{
    const std::vector<Phrase> shared { { u"foo bar", u"Shared" }, { u"foo bar", u"SharedToo" } };
    const std::vector<Phrase> developer { { u"FOOBAR", u"Dev" } };
    // Rows inside the shared pack are not merged with each other: the earlier one applies first.
    EXPECT_EQ(run({}, u"foo bar", shared), u"Shared");
    // The developer row shares the space-free key and replaces both shared rows.
    EXPECT_EQ(run({}, u"foobar", shared, developer), u"Dev");
    // With both shared rows gone, only the developer key is left. It is written without a space,
    // so the spaced text matches nothing.
    EXPECT_EQ(run({}, u"foo bar", shared, developer), u"foo bar");
    // A personal entry wins over both packs.
    EXPECT_EQ(run({ { u"Foo Bar", u"Mine" } }, u"foo bar", shared, developer), u"Mine");
    // Two personal entries with one key: only the later stays.
    const auto list = compile(layered({}, {}, { { u"gpt", u"A" }, { u"GPT", u"B" } }, false, false));
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].replacement, u"B");
}

TEST(CorrectionsCompilerTest, ManyEntriesCompileAndApply)
{
    std::vector<Phrase> many;
    for (int i = 0; i < 10000; ++i) {
        const std::string w = "word" + std::to_string(i);
        many.push_back({ std::u16string(w.begin(), w.end()), u"W" });
    }
    // The generated phrases all differ, so merging may drop none of them. Whole-word matching also
    // matters: word4 and word42 are both keys, and the text must become one W, not W followed by a
    // digit.
    const auto list = compile(layered({}, {}, many, false, false));
    EXPECT_EQ(list.size(), 10000u);
    EXPECT_EQ(Corrections::apply(list, u"word42 and word9999"), u"W and W");
}

} // namespace
} // namespace sayloft::Corrections
