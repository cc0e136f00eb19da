// Bad input for every list-layout rule family: empty and blank texts, the 8 000-character
// limit, and protected literals at every word position.
#include "format/DestinationContrastComma.h"
#include "format/lists/LayoutLists.h"
#include "format/lists/OrdinalTopicList.h"
#include "format/lists/SequenceLists.h"
#include "format/lists/TopicBreaks.h"
#include "text/DictationTextSafety.h"

#include "../LayoutCases.h"

#include <thread>

namespace sayloft::DeterministicFormat {
namespace {

// The name is only printed when a check fails. Since apply has one shape for all the rules, a
// single loop can run them one after another.
struct Family {
    const char* name;
    testing::LayoutRule apply;
};

// The table is built on the first call and lives until the program ends, so the returned reference
// stays valid.
const std::vector<Family>& families()
{
    // layoutLists takes a bool between the text and the edits, so a lambda fixes it to false to
    // fit the shape of the other rules.
    static const std::vector<Family> all{
        {"explicit-topic-break", applyExplicitTopicBreak},
        {"final-topic-break", applyFinalTopicBreak},
        {"sequence-lists", applySpokenSequenceLists},
        {"ordinal-topic-list", applyOrdinalTopicList},
        {"destination-contrast-comma", applyDestinationContrastComma},
        {"layout-lists", [](std::u16string_view text, FormatEdits& edits) { return layoutLists(text, false, edits); }},
    };
    return all;
}

// A dictation that sets off every family: a topic change, a sequence, ordinal topics, a final
// marker after a paragraph break and a destination contrast.
const std::u16string dictation =
    u"We shipped the release on time. Separately, send the draft to Anna not Ben. We need three things. "
    u"First, book the room. Second, send the invite. Third, order lunch. Then we celebrate. "
    u"The first thing is the budget. The second thing is the timeline. Lunch is at noon. "
    u"One, pack. Two, drive. These are easy. Finally, we rest and talk about the plan for the next "
    u"quarter with everyone who helped us get here.";

TEST(ListLayoutBadInput, EmptyAndBlankTextsStayUnchanged)
{
    for (const Family& family : families()) {
        // The list holds pointers to literals of different lengths, and each pass builds its own
        // string from one.
        for (const std::u16string text : {u"", u" ", u"\n", u"\n\n", u" \t\n \n\n  ", u".", u"?!"}) {
            FormatEdits edits;
            EXPECT_EQ(family.apply(text, edits), text) << family.name;
            EXPECT_TRUE(edits.empty()) << family.name;
        }
    }
}

TEST(ListLayoutBadInput, EightThousandCharacters)
{
    std::u16string text;
    // The loop overshoots with whole copies of the dictation and the resize below trims to exactly
    // 8000 units, so the text may stop in the middle of a sentence or word.
    while (text.size() < 8000)
        text += dictation + u' ';
    text.resize(8000);
    for (const Family& family : families()) {
        FormatEdits edits;
        const std::u16string result = family.apply(text, edits);
        // Only whitespace and commas change: the words stay in order.
        std::u16string before = text::replacingAll(text, u",", u"");
        std::u16string after = text::replacingAll(result, u",", u"");
        // With the commas gone and whitespace used only to split, "Anna not Ben" and "Anna, not
        // Ben" both give Anna, not, Ben. A word that is lost, added, moved or recapitalised still
        // fails.
        EXPECT_EQ(text::splitAtWhitespace(after), text::splitAtWhitespace(before)) << family.name;
    }
    // A text of no spaces at all.
    const std::u16string solid(8000, u'x');
    // With no space and no punctuation there is no place for a break, so the result must equal the
    // input in full.
    for (const Family& family : families()) {
        FormatEdits edits;
        EXPECT_EQ(family.apply(solid, edits), solid) << family.name;
    }
}

TEST(ListLayoutBadInput, ProtectedLiteralsAtEveryPosition)
{
    const std::u16string literals[] = {
        u"https://example.com/a.b?q=1",
        u"anna@example.com",
        u"\"First, keep this. Second, as is.\"",
        u"`Send it to Anna not Ben`",
        u"‘Separately, quoted’",
        u"files.example/report,",
        u"\"unclosed quote. Separately, to the end",
    };
    const std::vector<std::u16string> words = text::splitAtWhitespace(dictation);
    for (const std::u16string& literal : literals) {
        // The upper bound is inclusive: n words have n + 1 places for the literal, the last one
        // being after the final word.
        for (std::size_t at = 0; at <= words.size(); ++at) {
            // Each position starts from a fresh copy, otherwise the literals of earlier positions
            // would pile up in the text.
            std::vector<std::u16string> pieces = words;
            pieces.insert(pieces.begin() + static_cast<std::ptrdiff_t>(at), literal);
            const std::u16string text = text::join(pieces, u" ");
            // Taken from the joined text, not from the literal alone, since an unclosed quote may
            // affect what follows it. The comparison below covers the number, order and spelling
            // of the protected parts.
            const std::vector<std::u16string> protectedBefore = DictationTextSafety::protectedSubstrings(text);
            for (const Family& family : families()) {
                FormatEdits edits;
                const std::u16string result = family.apply(text, edits);
                EXPECT_EQ(DictationTextSafety::protectedSubstrings(result), protectedBefore)
                    << family.name << " at " << at << ": " << testing::printable(text);
            }
        }
    }
}

// The rules share the regex cache and the protected-span memo; runs on several threads at once
// give each the same result as a run alone.
TEST(ListLayoutBadInput, ConcurrentRunsAgree)
{
    const std::u16string texts[] = {dictation, dictation + u" \"quoted. Separately, text\"", u"Ok. One, a map. Two, a hat."};
    // These results are worked out before a thread starts. The threads then only read them and the
    // texts, so neither needs a lock.
    std::vector<std::u16string> alone;
    for (const std::u16string& text : texts) {
        FormatEdits edits;
        alone.push_back(layoutLists(text, false, edits));
    }
    std::vector<std::thread> threads;
    // One counter for each thread: no two threads write the same element, so no lock is needed.
    std::vector<int> mismatches(4, 0);
    for (std::size_t t = 0; t < mismatches.size(); ++t) {
        // t is captured by value because the loop goes on changing it while the thread runs. The
        // rest is captured by reference and must outlive the threads.
        threads.emplace_back([&, t] {
            for (int round = 0; round < 20; ++round) {
                // Shifts the starting text by thread: thread 0 begins with text 0, thread 1 with
                // text 1, and thread 3 with text 0 again. Different texts and equal ones can thus
                // be in work at the same time.
                const std::size_t which = (t + static_cast<std::size_t>(round)) % std::size(texts);
                FormatEdits edits;
                if (layoutLists(texts[which], false, edits) != alone[which])
                    ++mismatches[t];
            }
        });
    }
    // Joining must come before the counters are read, and before the vector is destroyed, as
    // destroying a thread that is still joinable ends the program.
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(mismatches, std::vector<int>(4, 0));
}

} // namespace
} // namespace sayloft::DeterministicFormat
