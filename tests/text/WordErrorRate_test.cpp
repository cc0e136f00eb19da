/*
 * Pins the word error rate: both texts are normalised to lists of words, the lists are aligned at
 * the lowest number of errors, and the result holds the tokens of that alignment with the counts
 * of each kind of error. The normaliser is tested first, because the alignment compares only what
 * it returns. Two small helpers turn words and tokens into one line of text, so a failure shows
 * the whole alignment. Where several alignments cost the same, the expected lines fix which one is
 * chosen.
 */
#include "text/Text.h"
#include "text/WordErrorRate.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace sayloft::WER {
namespace {

// The alignment in one line: "=w" hit, "a>b" substitution (a heard as b), "-w" deletion,
// "+w" insertion, separated by spaces.
std::string alignment(const Result& result)
{
    std::string out;
    for (const Token& token : result.tokens) {
        if (!out.empty())
            out += ' ';
        // An insertion has no reference word and a deletion no heard one; the missing side becomes
        // empty text and is not printed.
        const std::string ref = text::toUtf8(token.ref.value_or(u""));
        const std::string hyp = text::toUtf8(token.hyp.value_or(u""));
        switch (token.op) {
        // A hit prints the heard word, which can be spelt differently from the reference: composed
        // "café" against a decomposed one prints the decomposed form.
        case Op::hit: out += "=" + hyp; break;
        case Op::substitution: out += ref + ">" + hyp; break;
        case Op::deletion: out += "-" + ref; break;
        case Op::insertion: out += "+" + hyp; break;
        }
    }
    return out;
}

// The bar shows where words are split, which a space could not do clearly; no words at all gives
// an empty string.
std::string joinedWords(std::u16string_view input)
{
    std::string out;
    for (const std::u16string& word : normalizedWords(input)) {
        if (!out.empty())
            out += '|';
        out += text::toUtf8(word);
    }
    return out;
}

struct NormalizeCase {
    const char* name;
    std::u16string input;
    const char* words; // joined by "|"
};

TEST(WordErrorRate, NormalizesToLowerCaseWords)
{
    // Apostrophes vanish and join their word, while most other signs become spaces. Money is
    // rewritten first: "$1,250.50" loses its comma and becomes "1250 dollars and 50 cents". Cents
    // need exactly two digits, so "$3.5" gives "3 dollars" and a stray "5". A comma goes only
    // between a digit and a group of exactly three, so "12,3456" splits in two.
    const NormalizeCase cases[] = {
        {"empty", u"", ""},
        {"punctuation only", u"?! ... -- ,;", ""},
        {"case and punctuation", u"Hello, World!", "hello|world"},
        {"ascii apostrophe joins", u"don't", "dont"},
        {"curly apostrophe joins", u"don\u2019t", "dont"},
        {"left single quote is a space", u"\u2018quoted\u2019", "quoted"},
        {"double curly quotes", u"\u201Chi\u201D there", "hi|there"},
        {"hyphen splits", u"e-mail follow-up", "e|mail|follow|up"},
        {"decimal point splits", u"3.14", "3|14"},
        {"tabs and line breaks", u"one\ttwo\nthree  ", "one|two|three"},
        {"emoji is a space", u"ok\U0001F600go", "ok|go"},
        {"fraction counts as a number", u"\u00BD cup", "\u00BD|cup"},
        {"accented letter kept with its mark", u"Franc\u0327ois", "franc\u0327ois"},
        {"full lower-case mapping", u"STRASSE \u0130", "strasse|i\u0307"},
        {"money with cents and separator", u"$1,250.50", "1250|dollars|and|50|cents"},
        {"zero cents dropped", u"$3.00", "3|dollars"},
        {"cents without leading zero", u"$3.05", "3|dollars|and|5|cents"},
        {"whole dollars", u"$12", "12|dollars"},
        {"one cents digit is not cents", u"$3.5", "3|dollars|5"},
        {"three digits after the point", u"$3.505", "3|dollars|505"},
        {"amount inside a sentence", u"It cost $40 today, not $45.99.", "it|cost|40|dollars|today|not|45|dollars|and|99|cents"},
        {"thousands separators everywhere", u"1,000,000 people", "1000000|people"},
        {"four digits keep the comma", u"12,3456", "12|3456"},
        {"comma after a word stays", u"one,234", "one|234"},
        {"lone dollar sign", u"$ and $x", "and|x"},
        {"scripted numbers phrase", u"The invoice total came to 1,240 dollars and 50 cents.",
         "the|invoice|total|came|to|1240|dollars|and|50|cents"},
    };
    for (const NormalizeCase& c : cases)
        EXPECT_EQ(joinedWords(c.input), c.words) << c.name;
}

// The lab's Numbers phrases against what a writing recogniser gives for them read correctly:
// an amount with "$" and cents or in words around digits, a phone number with a dash, commas
// and capitals of its own all score without an error; digits never turn back into words.
TEST(WordErrorRate, WrittenNumbersScoreLikeTheScript)
{
    // Each side goes through the same normaliser, so "$1,240.50" and the spoken form meet as the
    // same six words, and "555-0142" splits at its dash into the two words of the script.
    const std::pair<std::u16string, std::u16string> cases[] = {
        {u"The invoice total came to 1,240 dollars and 50 cents.", u"The invoice total came to $1,240.50."},
        {u"The invoice total came to 1,240 dollars and 50 cents.", u"the invoice total came to 1240 dollars and 50 cents"},
        {u"Let's meet at 3:30 on Tuesday the 17th.", u"Let's meet at 3:30 on Tuesday, the 17th."},
        {u"My number is 555 0142, call me after 9 a.m.", u"My number is 555-0142. Call me after 9 a.m."},
        {u"The new budget is 28,500 dollars for the next 6 months.", u"The new budget is $28,500 for the next 6 months."},
        {u"Schedule the follow-up for Friday, August 21st at 10:45.", u"Schedule the follow up for Friday August 21st at 10:45"},
    };
    for (const auto& [reference, hypothesis] : cases) {
        const Result result = compute(reference, hypothesis);
        EXPECT_EQ(result.substitutions + result.deletions + result.insertions, 0)
            << text::toUtf8(hypothesis) << ": " << alignment(result);
        // Two empty lists would also score without an error, so the reference must be shown to
        // hold words.
        EXPECT_GT(result.referenceWords, 0);
    }
    // The script's own digits stay digits, so number words are errors.
    const Result words = compute(u"Let's meet at 3:30 on Tuesday the 17th.", u"Let's meet at three thirty on Tuesday the seventeenth.");
    // Three errors, all substitutions: "3:30" splits at the colon into two words, each set against
    // its spoken form.
    EXPECT_EQ(alignment(words), "=lets =meet =at 3>three 30>thirty =on =tuesday =the 17th>seventeenth");
}

struct AlignCase {
    const char* name;
    std::u16string reference;
    std::u16string hypothesis;
    int substitutions;
    int deletions;
    int insertions;
    const char* alignment;
};

TEST(WordErrorRate, AlignsWithTheOrderedBacktrace)
{
    // Several cases have more than one cheapest alignment. For "a b" against "c", both "-a b>c"
    // and "a>c -b" cost 2; the path is traced from the end and prefers a substitution there, so
    // "b" meets "c" and "a" is left as deleted. Likewise "x a" against "a y" could be "-x =a +y",
    // also at 2, but two substitutions win although they give up a hit.
    const AlignCase cases[] = {
        {"both empty", u"", u"", 0, 0, 0, ""},
        {"punctuation only on both sides", u"...", u"!?", 0, 0, 0, ""},
        {"empty reference", u"", u"one two three", 0, 0, 3, "+one +two +three"},
        {"empty hypothesis", u"one two three", u"", 0, 3, 0, "-one -two -three"},
        {"swap is two substitutions", u"a b", u"b a", 2, 0, 0, "a>b b>a"},
        {"deletion before substitution", u"a b", u"c", 1, 1, 0, "-a b>c"},
        {"middle deletion", u"a b c", u"a c", 0, 1, 0, "=a -b =c"},
        {"middle insertion", u"a c", u"a b c", 0, 0, 1, "=a +b =c"},
        {"case and punctuation do not count", u"Hello, World!", u"hello world", 0, 0, 0, "=hello =world"},
        {"numbers compared as written", u"twenty", u"20", 1, 0, 0, "twenty>20"},
        {"curly and plain apostrophes match", u"I don\u2019t know", u"i dont know", 0, 0, 0, "=i =dont =know"},
        {"hyphenated reference against joined word", u"follow-up", u"followup", 1, 1, 0, "-follow up>followup"},
        {"money against spoken amount", u"$12.50", u"twelve dollars and fifty cents", 2, 0, 0,
         "12>twelve =dollars =and 50>fifty =cents"},
        {"tie prefers substitution over deletion then insertion", u"x a", u"a y", 2, 0, 0, "x>a a>y"},
        {"extra words at the end", u"the cat", u"the cat sat down", 0, 0, 2, "=the =cat +sat +down"},
        {"comparison example", u"the cat sat", u"the hat sat down", 1, 0, 1, "=the cat>hat =sat +down"},
        {"canonically equal words are hits", u"caf\u00E9", u"cafe\u0301", 0, 0, 0, "=cafe\u0301"},
        {"missed last word", u"Please forward this to Siobhan and Joaquin before Thursday.",
         u"please forward this to siobhan and joaquin before", 0, 1, 0,
         "=please =forward =this =to =siobhan =and =joaquin =before -thursday"},
    };
    for (const AlignCase& c : cases) {
        const Result result = compute(c.reference, c.hypothesis);
        EXPECT_EQ(result.substitutions, c.substitutions) << c.name;
        EXPECT_EQ(result.deletions, c.deletions) << c.name;
        EXPECT_EQ(result.insertions, c.insertions) << c.name;
        EXPECT_EQ(alignment(result), c.alignment) << c.name;
    }
}

// Reference word counts, hit counts and ids hold together for any pair.
TEST(WordErrorRate, CountsAndIdsAgreeWithTheTokens)
{
    // The last two pairs differ greatly in length: four words against one give one hit and three
    // deletions, and the reverse gives one hit and three insertions.
    const std::pair<std::u16string, std::u16string> pairs[] = {
        {u"Let's meet at 3:30 on Tuesday the 17th.", u"lets meet at three thirty on tuesday the seventeenth"},
        {u"They're bringing their gear over there by noon.", u"there bringing there gear over their by new"},
        {u"a a a a", u"a"},
        {u"a", u"a a a a"},
    };
    for (const auto& [reference, hypothesis] : pairs) {
        const Result result = compute(reference, hypothesis);
        const int refWords = static_cast<int>(normalizedWords(reference).size());
        const int hypWords = static_cast<int>(normalizedWords(hypothesis).size());
        int hits = 0;
        for (std::size_t k = 0; k < result.tokens.size(); ++k) {
            // Ids are the positions in the token list, counted from 0 without gaps.
            EXPECT_EQ(result.tokens[k].id, static_cast<int>(k));
            hits += result.tokens[k].op == Op::hit ? 1 : 0;
        }
        EXPECT_EQ(result.referenceWords, refWords);
        // Each reference word is a hit, a substitution or a deletion, and below, each heard word
        // is a hit, a substitution or an insertion. For "a a a a" against "a" that is 4 - 0 - 3 =
        // 1 hit and 1 + 0 + 0 = 1 heard word.
        EXPECT_EQ(hits, refWords - result.substitutions - result.deletions);
        EXPECT_EQ(hits + result.substitutions + result.insertions, hypWords);
    }
}

TEST(WordErrorRate, LongTranscriptsStillAlign)
{
    std::u16string reference;
    std::u16string hypothesis;
    for (int k = 0; k < 1000; ++k) {
        reference += u"word" + text::fromUtf8(std::to_string(k % 37)) + u" ";
        // Every tenth word, 100 in all, is replaced by one that the reference never holds. The
        // others repeat every 37 words, so there are many false partners that the alignment must
        // not drift to.
        hypothesis += (k % 10 == 0 ? u"other " : u"word" + text::fromUtf8(std::to_string(k % 37)) + u" ");
    }
    const Result result = compute(reference, hypothesis);
    EXPECT_EQ(result.referenceWords, 1000);
    EXPECT_EQ(result.substitutions + result.deletions + result.insertions, 100);
    // As many tokens as words on either side means that each "other" is one substitution, not a
    // deletion and an insertion, which would cost 2.
    EXPECT_EQ(result.tokens.size(), 1000u);
}

} // namespace
} // namespace sayloft::WER
