/*
 * Runs the corrections list against a temporary settings file, from adding entries to applying the
 * compiled list to text. Fixture tests each get their own directory and settings object, so a
 * dictionary built later in the same test sees just what an earlier one saved. Saved state is
 * checked through the settings key itself, which shows when a write happened as well as what it
 * held. Later tests lay the packs under personal entries, and the last one gives the pack decoder
 * raw JSON with no settings at all.
 */
#include "platform/SettingsFile.h"
#include "services/words/CorrectionsDictionary.h"
#include "support/FakeClock.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace sayloft {
namespace {

class CorrectionsDictionaryTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    // Must stay below dir: members are built in declaration order, and this path comes from the
    // directory.
    SettingsFile defaults { dir.filePath("defaults.json") };
};

TEST_F(CorrectionsDictionaryTest, AddTrimsReplacesSamePhraseIgnoringCaseAndSaves)
{
    CorrectionsDictionary dictionary(defaults);
    dictionary.add("  Foo ", " bar ");
    dictionary.add("other", "thing");
    // Matches the stored "Foo" once case is ignored. The old entry goes and the new one joins the
    // end, so Foo, other becomes other, FOO.
    dictionary.add("FOO", "baz");
    ASSERT_EQ(dictionary.entries().size(), 2u);
    EXPECT_EQ(dictionary.entries()[0].wrong, "other");
    EXPECT_EQ(dictionary.entries()[1].wrong, "FOO");
    EXPECT_EQ(dictionary.entries()[1].right, "baz");
    CorrectionsDictionary reloaded(defaults);
    EXPECT_EQ(reloaded.entries(), dictionary.entries());
}

TEST_F(CorrectionsDictionaryTest, BlankAddsChangeNothing)
{
    CorrectionsDictionary dictionary(defaults);
    QSignalSpy spy(&dictionary, &CorrectionsDictionary::entriesChanged);
    dictionary.add("  ", "x");
    dictionary.add("x", "\n");
    EXPECT_TRUE(dictionary.entries().empty());
    EXPECT_EQ(spy.count(), 0);
    EXPECT_FALSE(defaults.contains("correctionsDictionary"));
}

TEST_F(CorrectionsDictionaryTest, RemoveSavesEvenWhenNothingMatched)
{
    CorrectionsDictionary dictionary(defaults);
    dictionary.remove(QUuid::createUuid());
    EXPECT_EQ(defaults.dataValue("correctionsDictionary"), QByteArray("[]"));
}

TEST_F(CorrectionsDictionaryTest, UndecodableListIsSetAsideBeforeTheFirstSave)
{
    // The one row has no id, so the whole list fails to decode and the dictionary starts empty.
    defaults.setData("correctionsDictionary", "[{\"wrong\": \"no id\"}]");
    CorrectionsDictionary dictionary(defaults);
    EXPECT_TRUE(dictionary.entries().empty());
    dictionary.add("a", "b");
    EXPECT_EQ(defaults.dataValue("correctionsDictionary.unreadable"), QByteArray("[{\"wrong\": \"no id\"}]"));
}

TEST_F(CorrectionsDictionaryTest, AListStoredAsPlainJsonIsSetAsideToo)
{
    // Not data at all: the list a user wrote into the settings file by hand.
    defaults.setArray("correctionsDictionary", QJsonArray { QJsonObject { { "wrong", "a" }, { "right", "b" } } });
    CorrectionsDictionary dictionary(defaults);
    EXPECT_TRUE(dictionary.entries().empty());
    dictionary.add("c", "d");
    // QJsonObject keeps its keys sorted, so "right" comes before "wrong" in the text set aside.
    EXPECT_EQ(defaults.dataValue("correctionsDictionary.unreadable"), QByteArray(R"([{"right":"b","wrong":"a"}])"));
    EXPECT_EQ(CorrectionsDictionary(defaults).entries().size(), 1u);
}

TEST_F(CorrectionsDictionaryTest, PreparedListIsUsedAndANewEntryCompilesAfresh)
{
    CorrectionsDictionary dictionary(defaults);
    dictionary.add("chat gpt", "ChatGPT");
    QSignalSpy prepared(&dictionary, &CorrectionsDictionary::prepared);
    dictionary.prepare(false, false);
    dictionary.prepare(false, false); // already under way: no second compile
    ASSERT_TRUE(testing::processEventsUntil([&] { return prepared.count() >= 1; }));
    // Gives a second, unwanted signal the chance to arrive before the count is checked.
    testing::processEvents();
    EXPECT_EQ(prepared.count(), 1);
    auto list = dictionary.compiledCorrections(false, false);
    EXPECT_EQ(CorrectionsDictionary::apply(list, "ask chat gpt"), "ask ChatGPT");

    dictionary.add("gpt", "GPT!");
    list = dictionary.compiledCorrections(false, false);
    // The new entry reaches the result although a list was already prepared. "chatgpt" matches the
    // space-free form of "chat gpt", while "gpt" matches whole words only and leaves the end of
    // "chatgpt" alone.
    EXPECT_EQ(CorrectionsDictionary::apply(list, "gpt and chatgpt"), "GPT! and ChatGPT");
}

TEST_F(CorrectionsDictionaryTest, PacksLoadFromTheResourcesAndApplyUnderPersonalEntries)
{
    EXPECT_FALSE(CorrectionsDictionary::sharedPack().empty());
    EXPECT_FALSE(CorrectionsDictionary::developerPack().empty());
    CorrectionsDictionary dictionary(defaults);
    EXPECT_EQ(CorrectionsDictionary::apply(dictionary.compiledCorrections(true, true), "push to git hub"), "push to GitHub");
    // The "git hub" row comes with the second flag, so with that flag off the text passes through
    // unchanged.
    EXPECT_EQ(CorrectionsDictionary::apply(dictionary.compiledCorrections(true, false), "push to git hub"), "push to git hub");
    dictionary.add("git hub", "Git Hub");
    // The personal entry and the pack row share a phrase, and the personal one wins.
    EXPECT_EQ(CorrectionsDictionary::apply(dictionary.compiledCorrections(true, true), "push to git hub"), "push to Git Hub");
    // Off: no packs, personal entries only.
    EXPECT_EQ(CorrectionsDictionary::apply(dictionary.compiledCorrections(false, false), "watch you tube"), "watch you tube");
}

TEST_F(CorrectionsDictionaryTest, PacksLeaveEverydayWordsAlone)
{
    // A pack row is a whole-word replacement, and a space-free key variant is one too:
    // no key may be a word of ordinary text, whatever its case.
    CorrectionsDictionary dictionary(defaults);
    const auto list = dictionary.compiledCorrections(true, true);
    for (const QString text : { "Email me the file.", "The co pilot landed.", "I think a cat can fly.",
             "Get the email to the pilot at nine." })
        EXPECT_EQ(CorrectionsDictionary::apply(list, text), text);
}

TEST(CorrectionsPackTest, MalformedPacksAreEmpty)
{
    EXPECT_TRUE(CorrectionsDictionary::decodePack("not json").empty());
    EXPECT_TRUE(CorrectionsDictionary::decodePack("{\"wrong\":\"a\"}").empty());
    EXPECT_TRUE(CorrectionsDictionary::decodePack("[{\"wrong\":\"a\"}]").empty());
    // Unknown keys are ignored, whereas a missing "right" above empties the pack.
    EXPECT_EQ(CorrectionsDictionary::decodePack("[{\"wrong\":\"a\",\"right\":\"b\",\"extra\":1}]").size(), 1u);
}

} // namespace
} // namespace sayloft
