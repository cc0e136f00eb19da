#include "rules/corrections/LiteralContextIndex.h"

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "rules/corrections/SpokenCorrections.h"
#include "text/Text.h"

namespace sayloft {
namespace {

using SpokenCorrections::LiteralContextIndex;

// The index must answer exactly as the plain test on the prefix, for every end asked; a fresh
// index per text, asked from the last end to the first as the replacement loop does, and a
// second one asked in ascending order so the answers depend on no order of questions.
void expectSameAtEnds(const std::u16string& text, const std::vector<std::size_t>& ends)
{
    LiteralContextIndex descending(text);
    LiteralContextIndex ascending(text);
    for (auto end = ends.rbegin(); end != ends.rend(); ++end) {
        const bool expected = SpokenCorrections::isLiteralContext(std::u16string_view(text).substr(0, *end));
        ASSERT_EQ(descending.isLiteralContextBefore(*end), expected)
            << "text: " << text::toUtf8(text) << "\nend: " << *end;
    }
    for (const std::size_t end : ends) {
        const bool expected = SpokenCorrections::isLiteralContext(std::u16string_view(text).substr(0, end));
        ASSERT_EQ(ascending.isLiteralContextBefore(end), expected)
            << "text: " << text::toUtf8(text) << "\nend: " << end;
    }
}

std::vector<std::size_t> everyEnd(const std::u16string& text)
{
    std::vector<std::size_t> ends;
    for (std::size_t end = 0; end <= text.size(); ++end)
        ends.push_back(end);
    return ends;
}

TEST(LiteralContextIndex, CutsWhereTheInstructionOrItsWordEdgeChanges)
{
    // Each text is asked at every end: a verb cut short ("Tel"), a verb whose word edge is the
    // prefix end but not in the whole text ("Tell" of "Telling"), "^" only at the text start, a
    // mark at the start, marks followed by line feeds, and an instruction after reported words.
    const char* const texts[] = {
        "Telling him I said Monday",
        "Tell him Monday. He said Tuesday",
        "He said. Telling, you know, the label is fine",
        ". tell him he said Monday",
        "Ok.\n\nplease   type the word Monday",
        "Hi! Then\twrite says the phrase verbatim is x",
        "We said.Tell him. Writes it, the word is",
        "give me. Give meat. show me the label is",
        "No instruction here, he said the word Monday\nand more",
        "Tell him to say the word Monday? Repeat the exact phrase",
        "\u00DF. Ask \u212Aeep the name is x. answering says",
    };
    for (const char* text : texts) {
        const std::u16string source = text::fromUtf8(text);
        expectSameAtEnds(source, everyEnd(source));
    }
}

TEST(LiteralContextIndex, AnswersAsThePlainTestOnGeneratedTexts)
{
    // Instruction verbs and their longer forms, reporting verbs, label words, request words,
    // fillers, sentence marks, line feeds and white space, in random order.
    const std::vector<std::string> pieces = {
        "tell", "Tell", "telling", "tells", "write", "Write", "writes", "please type", "Please ", "then ",
        "Then ask", "give me", "show me", "summarize", "enter", "answer", "make", "type", "said", "says",
        "reading", "read", "told", "quoted", "logged", "word", "phrase", "label", "the word", "labels",
        "name", "is", "are", "means", "repeat", "say", "verbatim", "exact", "keep", "use the", "you know",
        "I mean", "the", "him", "Monday", "x", "\u00E9t\u00E9", "\u201Cquote\u201D", ",", ".", "!", "?", ". ",
        "! ", "? ", "\n", "\n\n", ".\n", " ", " ", " ", "  ", "\t",
    };
    std::mt19937 random(20240611);
    std::uniform_int_distribution<std::size_t> pieceIndex(0, pieces.size() - 1);
    std::uniform_int_distribution<int> shortLength(1, 12);
    std::uniform_int_distribution<int> longLength(40, 160);
    for (int round = 0; round < 1500; ++round) {
        const bool isShort = round % 3 != 0;
        const int count = isShort ? shortLength(random) : longLength(random);
        std::string text;
        for (int piece = 0; piece < count; ++piece)
            text += pieces[pieceIndex(random)];
        const std::u16string source = text::fromUtf8(text);
        if (isShort) {
            expectSameAtEnds(source, everyEnd(source));
            continue;
        }
        std::uniform_int_distribution<std::size_t> cut(0, source.size());
        std::vector<std::size_t> ends;
        for (int i = 0; i < 40; ++i)
            ends.push_back(cut(random));
        ends.push_back(source.size());
        ends.push_back(source.size() + 5);
        std::sort(ends.begin(), ends.end());
        expectSameAtEnds(source, ends);
    }
}

} // namespace
} // namespace sayloft
