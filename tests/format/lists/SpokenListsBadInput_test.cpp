// Bad input for the lettered, number and semicolon lists: blank texts, long lists, 8 000
// characters, protected literals at every word position and concurrent runs.
#include "format/lists/AnnouncedLists.h"
#include "format/lists/SpokenNumberList.h"
#include "format/lists/SpokenSemicolonList.h"
#include "text/DictationTextSafety.h"

#include "../LayoutCases.h"

#include <thread>

namespace sayloft::DeterministicFormat {
namespace {

// The example travels with its rule, so the tests below can build longer or disturbed texts that
// still contain a list of the right kind.
struct SpokenFamily {
    const char* name;
    testing::LayoutRule apply;
    std::u16string example; // a text the rule lays out
};

// Built once, on the first call. The order matters to the last test, which finds the stored
// results by index.
const std::vector<SpokenFamily>& spokenFamilies()
{
    static const std::vector<SpokenFamily> all{
        {"letter-list", applyAnnouncedLists, u"I need three things: A, milk, B, eggs, and C, bread. That's all."},
        {"spoken-number-list", applySpokenNumberList,
            u"Here's my list: number one, buy milk, number two, call mom. Then I'm done."},
        {"explicit-spoken-semicolon-list", applySpokenSemicolonList,
            u"Three things colon buy milk semicolon call mom semicolon and pay rent. Then relax."},
    };
    return all;
}

// n must be at least 1, since n - 1 is the index into the table. 9 gives "nine", and from 10 on
// the digits are returned, as in "10".
std::u16string numberWord(int n)
{
    static const char16_t* const words[] = {u"one", u"two", u"three", u"four", u"five", u"six", u"seven", u"eight", u"nine"};
    return n <= 9 ? words[n - 1] : text::fromUtf8(std::to_string(n));
}

TEST(SpokenListsBadInput, BlankTextsStayUnchanged)
{
    for (const SpokenFamily& family : spokenFamilies()) {
        // The lone colon is the sign that can end an announcement, here with neither announcement
        // nor items.
        for (const std::u16string text : {u"", u" ", u"\n", u"\n\n", u" \t\n \n\n  ", u".", u"?!", u":"}) {
            FormatEdits edits;
            EXPECT_EQ(family.apply(text, edits), text) << family.name;
            EXPECT_TRUE(edits.empty()) << family.name;
        }
    }
}

TEST(SpokenListsBadInput, FortyItems)
{
    // Lettered and semicolon lists hold at most six items: forty leave the text as it is.
    std::u16string lettered = u"I need 40 things: A, x";
    std::u16string semicolons = u"40 things colon x";
    // Starts at 1 because the openings already hold the first item, so 39 more make 40. The
    // letters go round in sixes: i = 1 adds B, i = 5 adds F and i = 6 adds A again.
    for (int i = 1; i < 40; ++i) {
        lettered += u", " + std::u16string(1, static_cast<char16_t>(u'A' + i % 6)) + u", x";
        semicolons += u" semicolon x";
    }
    lettered += u'.';
    semicolons += u'.';
    // Shared by both calls, so a single check at the end covers them. The later call for the
    // number list reuses it without checking it.
    FormatEdits edits;
    EXPECT_EQ(applyAnnouncedLists(lettered, edits), lettered);
    EXPECT_EQ(applySpokenSemicolonList(semicolons, edits), semicolons);
    EXPECT_TRUE(edits.empty());

    // Forty counted sentences: the first nine are numbered, the rest follow word for word.
    std::u16string counted = u"My list.";
    std::u16string rest;
    for (int i = 1; i <= 40; ++i) {
        // The next line picks the string to append to: sentences 1 to 9 go to counted, 10 to 40 to
        // rest. Joined again, they form the input.
        const std::u16string sentence = u" Number " + numberWord(i) + u", item " + text::fromUtf8(std::to_string(i)) + u".";
        (i <= 9 ? counted : rest) += sentence;
    }
    // "Number one, item 1." must become "1. Item 1.", with a line feed between the items but none
    // after the ninth.
    std::u16string expected = u"My list.\n\n";
    for (int i = 1; i <= 9; ++i)
        expected += text::fromUtf8(std::to_string(i)) + u". Item " + text::fromUtf8(std::to_string(i)) + (i < 9 ? u".\n" : u".");
    // Each sentence in rest begins with a space. The first of these is trimmed because the blank
    // line takes its place.
    expected += u"\n\n" + std::u16string(text::trimmedWhitespaceView(rest));
    EXPECT_EQ(testing::printable(applySpokenNumberList(counted + rest, edits)), testing::printable(expected));
}

TEST(SpokenListsBadInput, EightThousandCharacters)
{
    for (const SpokenFamily& family : spokenFamilies()) {
        // The list opens a long dictation: it is laid out and the rest is kept as it was.
        FormatEdits exampleEdits;
        // The expected opening comes from the rule itself, run on the short example. The test
        // therefore shows that a long tail does not change the layout, not that the layout is
        // right.
        const std::u16string laidOut = family.apply(family.example, exampleEdits);
        std::u16string rest;
        // Adds whole sentences until the total reaches 8000, so it may end slightly above.
        while (family.example.size() + rest.size() < 8000)
            rest += u" We walk to the park and talk about the weather for a while.";
        FormatEdits edits;
        const std::u16string result = family.apply(family.example + rest, edits);
        EXPECT_EQ(result.substr(0, laidOut.size()), laidOut) << family.name;
        // The first space of rest becomes the break after the list, so it is left out on both
        // sides. If rest had 100 units and result 250, the comparison would start at 151 and cover
        // the last 99.
        EXPECT_EQ(result.substr(result.size() - rest.size() + 1), rest.substr(1)) << family.name;

        const std::u16string solid(8000, u'x');
        FormatEdits none;
        EXPECT_EQ(family.apply(solid, none), solid) << family.name;
        EXPECT_TRUE(none.empty()) << family.name;
    }
}

TEST(SpokenListsBadInput, ProtectedLiteralsAtEveryPosition)
{
    const std::u16string literals[] = {
        u"https://example.com/a.b?q=1",
        u"anna@example.com",
        u"\"A, keep. B, this.\"",
        u"`number one, as is`",
        u"‘semicolon quoted’",
        u"\"unclosed quote. These stay",
    };
    for (const SpokenFamily& family : spokenFamilies()) {
        // The examples have single spaces between words, so joining the words again changes
        // nothing but the inserted literal.
        const std::vector<std::u16string> words = text::splitAtWhitespace(family.example);
        for (const std::u16string& literal : literals) {
            // Includes the place after the last word, so the literal also stands at the very end
            // once.
            for (std::size_t at = 0; at <= words.size(); ++at) {
                std::vector<std::u16string> pieces = words;
                pieces.insert(pieces.begin() + static_cast<std::ptrdiff_t>(at), literal);
                const std::u16string text = text::join(pieces, u" ");
                FormatEdits edits;
                const std::u16string result = family.apply(text, edits);
                // Both lists are taken from whole texts, as an inserted quotation mark can also
                // affect the words around it.
                EXPECT_EQ(DictationTextSafety::protectedSubstrings(result), DictationTextSafety::protectedSubstrings(text))
                    << family.name << " at " << at << ": " << testing::printable(text);
                // Ties the report to the result in both directions: a change without an edit
                // fails, and so does an edit without a change. Whether the list is still laid out
                // around the literal is left open here.
                EXPECT_EQ(edits.empty(), result == text) << family.name << " at " << at << ": " << testing::printable(text);
            }
        }
    }
}

// The rules share the regex cache and the protected-span memo: runs on several threads at once
// give each the result of a run alone.
TEST(SpokenListsBadInput, ConcurrentRunsAgree)
{
    // Filled in table order and before any thread starts, so alone[which] belongs to
    // spokenFamilies()[which] and is only read later.
    std::vector<std::u16string> alone;
    for (const SpokenFamily& family : spokenFamilies()) {
        FormatEdits edits;
        alone.push_back(family.apply(family.example, edits));
    }
    std::vector<std::thread> threads;
    // Each thread counts in its own element, which needs no lock.
    std::vector<int> mismatches(4, 0);
    for (std::size_t t = 0; t < mismatches.size(); ++t) {
        // t needs its own copy, as the loop variable moves on while the thread runs.
        threads.emplace_back([&, t] {
            for (std::size_t round = 0; round < 30; ++round) {
                // With three rules, threads 0 and 3 start on the same one and threads 1 and 2 on
                // the others, so equal and different rules can overlap. In 30 rounds each thread
                // runs each rule ten times.
                const std::size_t which = (t + round) % spokenFamilies().size();
                FormatEdits edits;
                if (spokenFamilies()[which].apply(spokenFamilies()[which].example, edits) != alone[which])
                    ++mismatches[t];
            }
        });
    }
    // The counters may be read only once all threads have finished.
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(mismatches, std::vector<int>(4, 0));
}

} // namespace
} // namespace sayloft::DeterministicFormat
