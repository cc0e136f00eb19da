// The name list from a word list: which words are names, which only may be, and what is left out.
#include "speech/ProperNounList.h"
#include "speech/WrittenCapitals.h"

#include <gtest/gtest.h>

namespace sayloft {
namespace {

using Kind = ProperNounList::Kind;

const char* const wordList =
    "aardvark\nJohn\njohn\nSarah\nSarah's\nMcDonald\nMay\nmay\nNASA\nAl\nÅngström\nMac\nMAC\n"
    "London\r\nBill\nbill\nzebra\n";

TEST(ProperNounListTest, WordsOnlyCapitalisedAreNamesAndOthersOnlyMayBe)
{
    const auto list = ProperNounList::fromText(wordList);
    struct Row {
        const char* word;
        const char* written; // nullptr: not in the list
        Kind kind;
    };
    const Row rows[] = {
        { "sarah", "Sarah", Kind::alwaysCapital },
        { "sarah's", "Sarah's", Kind::alwaysCapital },
        { "mcdonald", "McDonald", Kind::alwaysCapital },
        { "nasa", "NASA", Kind::alwaysCapital },
        { "london", "London", Kind::alwaysCapital }, // a CRLF line
        { "john", "John", Kind::alsoLowercase },
        { "may", "May", Kind::alsoLowercase },
        { "bill", "Bill", Kind::alsoLowercase },
        { "mac", "Mac", Kind::alsoLowercase }, // two capitalised spellings: neither is certain
        { "al", nullptr, Kind::alwaysCapital },      // too short to tell from a letter
        { "ångström", nullptr, Kind::alwaysCapital }, // the recogniser writes ASCII only
        { "aardvark", nullptr, Kind::alwaysCapital },
        { "zebra", nullptr, Kind::alwaysCapital },
        { "sara", nullptr, Kind::alwaysCapital },
        { "", nullptr, Kind::alwaysCapital },
    };
    for (const auto& row : rows) {
        const auto entry = list.find(row.word);
        if (!row.written) {
            EXPECT_FALSE(entry) << row.word;
            continue;
        }
        ASSERT_TRUE(entry) << row.word;
        EXPECT_EQ(entry->written, row.written);
        EXPECT_EQ(entry->kind, row.kind) << row.word;
    }
    EXPECT_EQ(ProperNounList::fromText("").size(), 0u);
}

// Names that the word list also holds in capitals, the capitals listed first as in wamerican
// ("SAM" before "Sam"): a name is written as a name, capitals only where the recogniser wrote them.
TEST(ProperNounListTest, ANameAlsoListedInCapitalsTakesItsNameSpellingUnlessWrittenInCapitals)
{
    const auto list = ProperNounList::fromText("SAM\nSam\nMARK\nMark\nmark\nWILL\nWill\nwill\nBILL\nBill\nbill\n"
                                               "Pat\nPAT\npat\nNASA\n");
    struct Row {
        const char* word;
        const char* written;
        Kind kind;
    };
    const Row rows[] = {
        { "sam", "Sam", Kind::alsoLowercase }, // a name or an acronym: neither is certain
        { "mark", "Mark", Kind::alsoLowercase },
        { "will", "Will", Kind::alsoLowercase },
        { "bill", "Bill", Kind::alsoLowercase },
        { "pat", "Pat", Kind::alsoLowercase },
        { "Sam", "Sam", Kind::alsoLowercase },
        { "SAM", "SAM", Kind::alsoLowercase }, // written in capitals by the recogniser
        { "PAT", "PAT", Kind::alsoLowercase },
        { "nasa", "NASA", Kind::alwaysCapital }, // capitals its only spelling
    };
    for (const auto& row : rows) {
        const auto entry = list.find(row.word);
        ASSERT_TRUE(entry) << row.word;
        EXPECT_EQ(entry->written, row.written) << row.word;
        EXPECT_EQ(entry->kind, row.kind) << row.word;
    }

    // After a greeting or before a signature each is a name; elsewhere a word. The installed list
    // too, where it has them.
    const auto& installed = ProperNounList::installed();
    for (const ProperNounList* names : { &list, &installed }) {
        for (const char* name : { "sam", "mark", "will", "bill", "pat" }) {
            SCOPED_TRACE(name);
            if (!names->find(name))
                continue;
            std::string capitalised(name);
            capitalised[0] = static_cast<char>(capitalised[0] - 'a' + 'A');
            const std::vector<std::string_view> words { "hi", name, "thank", "you", name, "we", name };
            const std::vector<bool> none(words.size(), false);
            EXPECT_EQ(WrittenForm::writtenCapitals(words, none, none, *names),
                (std::vector<std::string> { "hi", capitalised, "thank", "you", capitalised, "we", name }));
        }
    }
}

TEST(ProperNounListTest, TheInstalledListKnowsNamesPlacesAndCalendarWords)
{
    const auto& list = ProperNounList::installed();
    if (list.size() == 0)
        GTEST_SKIP() << "wamerican is not installed";
    for (const char* word : { "sarah", "london", "friday", "january", "boston", "english", "emily" }) {
        const auto entry = list.find(word);
        ASSERT_TRUE(entry) << word;
        EXPECT_EQ(entry->kind, Kind::alwaysCapital) << word;
    }
    for (const char* word : { "may", "march", "will", "john" }) {
        const auto entry = list.find(word);
        ASSERT_TRUE(entry) << word;
        EXPECT_EQ(entry->kind, Kind::alsoLowercase) << word;
    }
    for (const char* word : { "table", "report", "the" })
        EXPECT_FALSE(list.find(word)) << word;
}

TEST(ProperNounListTest, CapitalsComeFromTheListTheCalendarAndTheFirstPerson)
{
    const auto list = ProperNounList::fromText(wordList);
    struct Row {
        std::vector<std::string_view> words;
        std::vector<std::string> expected;
    };
    const Row rows[] = {
        { { "i'm", "with", "sarah", "and", "i'd", "say", "i've" }, { "I'm", "with", "Sarah", "and", "I'd", "say", "I've" } },
        { { "on", "monday", "in", "august", "not", "may", "or", "march" }, { "on", "Monday", "in", "August", "not", "may", "or", "march" } },
        { { "hi", "john", "john", "left" }, { "hi", "John", "john", "left" } },
        { { "thank", "you", "bill", "pay", "the", "bill" }, { "thank", "you", "Bill", "pay", "the", "bill" } },
        { { "ask", "mcdonald", "at", "nasa" }, { "ask", "McDonald", "at", "NASA" } },
        // A correction that replaces a possible name by a certain one: both are names.
        { { "to", "john", "no", "wait", "to", "sarah" }, { "to", "John", "no", "wait", "to", "Sarah" } },
        { { "ask", "bill", "no", "sarah" }, { "ask", "Bill", "no", "Sarah" } },
        { { "i", "will", "no", "sarah", "will" }, { "I", "will", "no", "Sarah", "will" } },
        { { "to", "john", "no", "wait", "to", "the", "office" }, { "to", "john", "no", "wait", "to", "the", "office" } },
        // "hi may": a greeting does not decide a month name either.
        { { "hi", "may" }, { "hi", "may" } },
    };
    for (const auto& row : rows) {
        const std::vector<bool> none(row.words.size(), false);
        EXPECT_EQ(WrittenForm::writtenCapitals(row.words, none, none, list), row.expected);
    }
    // Sentence starts are capitalised; a protected word (a spoken address) keeps its case.
    const std::vector<std::string_view> words { "sarah", "at", "london", "dot", "com", "ok" };
    const std::vector<bool> starts { true, false, false, false, false, true };
    const std::vector<bool> address { true, true, true, true, true, false };
    EXPECT_EQ(WrittenForm::writtenCapitals(words, starts, address, list),
        (std::vector<std::string> { "sarah", "at", "london", "dot", "com", "Ok" }));
}

} // namespace
} // namespace sayloft
