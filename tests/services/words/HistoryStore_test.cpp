/*
 * Checks how the dictation history is loaded, pruned, saved and summarised. Tests write an encoded
 * list straight into the settings, then construct the store, which loads and prunes it at once,
 * and decode the key again to see what was saved. Ages are measured back from a fake clock, so the
 * seven-day limit can be hit exactly. The speed summary is tested separately from a table, since
 * it needs a list of items but no store or settings.
 */
#include "platform/base/JsonDate.h"
#include "platform/SettingsFile.h"
#include "services/words/HistoryStore.h"
#include "support/FakeClock.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace sayloft {
namespace {

constexpr double day = 86400;

class HistoryStoreTest : public ::testing::Test {
protected:
    // The time is fixed before any item is made, because item() dates each one from this clock.
    HistoryStoreTest() : defaults(dir.filePath("defaults.json")) { clock.setWallTime(800'000'000); }

    HistoryStore::Item item(double ageSeconds, QString text = "hello there")
    {
        HistoryStore::Item i;
        i.id = QUuid::createUuid();
        i.text = std::move(text);
        i.date = clock.now() - ageSeconds;
        return i;
    }
    // Bypasses the store, so call it before constructing a HistoryStore, which reads the key in
    // its constructor.
    void store(const std::vector<HistoryStore::Item>& items) { defaults.setData("recentHistory", HistoryStore::encode(items)); }
    // Needs the key to be present; value() throws if the saved list cannot be decoded, which fails
    // the test.
    std::vector<HistoryStore::Item> stored() { return HistoryStore::decode(*defaults.dataValue("recentHistory")).value(); }

    QTemporaryDir dir;
    testing::FakeClock clock;
    SettingsFile defaults;
};

TEST_F(HistoryStoreTest, LoadDropsItemsOlderThanSevenDaysAndRewrites)
{
    store({ item(1 * day), item(6 * day), item(8 * day) });
    HistoryStore history(defaults);
    ASSERT_EQ(history.items().size(), 2u);
    // The saved list shrinks too, so loading wrote the pruned list back without waiting for an
    // add.
    EXPECT_EQ(stored().size(), 2u);
}

TEST_F(HistoryStoreTest, LoadKeepsFirstFiftyAndItemExactlyAtCutoff)
{
    std::vector<HistoryStore::Item> items;
    // Item 0 is exactly seven days old and the rest are a minute old. The cap goes by position,
    // not date: "0" survives at the front while "50" to "59" are dropped.
    for (int i = 0; i < 60; ++i)
        items.push_back(item(i == 0 ? 7 * day : 60, QString::number(i)));
    store(items);
    HistoryStore history(defaults);
    ASSERT_EQ(history.items().size(), 50u);
    EXPECT_EQ(history.items().front().text, "0");
    EXPECT_EQ(history.items().back().text, "49");
    EXPECT_EQ(stored().size(), 50u);
}

TEST_F(HistoryStoreTest, QualifyingHistoryIsNotRewrittenAtLaunch)
{
    store({ item(10) });
    // A trailing space is still valid JSON but would not survive a fresh encoding, so it reveals
    // any rewrite.
    defaults.setData("recentHistory", defaults.dataValue("recentHistory").value() + " ");
    const QByteArray before = *defaults.dataValue("recentHistory");
    HistoryStore history(defaults);
    EXPECT_EQ(*defaults.dataValue("recentHistory"), before);
}

TEST_F(HistoryStoreTest, OptionalFieldsRoundTripAndAbsentOnesLeaveNoKey)
{
    auto full = item(5);
    full.speechSeconds = 3.5;
    full.processingSeconds = 0.25;
    full.cleanup = "light";
    full.spokenWordCount = 7;
    const auto bare = item(6);
    const QByteArray data = HistoryStore::encode({ full, bare });
    const auto array = QJsonDocument::fromJson(data).array();
    EXPECT_FALSE(array[1].toObject().contains("speechSeconds"));
    EXPECT_FALSE(array[1].toObject().contains("cleanup"));
    // Dates are saved in the converted form of jsondate, not as the clock value held in the item.
    EXPECT_DOUBLE_EQ(array[0].toObject().value("date").toDouble(), jsondate::toStored(full.date));
    const auto decoded = HistoryStore::decode(data);
    ASSERT_TRUE(decoded);
    EXPECT_EQ((*decoded)[0], full);
    EXPECT_EQ((*decoded)[1], bare);
}

TEST_F(HistoryStoreTest, UndecodableHistoryIsSetAsideBeforeTheFirstSave)
{
    // A number cannot serve as the id, so the list does not decode.
    defaults.setData("recentHistory", "[{\"id\": 12}]");
    HistoryStore history(defaults);
    EXPECT_TRUE(history.items().empty());
    EXPECT_EQ(*defaults.dataValue("recentHistory"), QByteArray("[{\"id\": 12}]")); // untouched at launch
    history.add(item(0));
    // The add would overwrite the key, so the old bytes are first kept under a second one.
    EXPECT_EQ(*defaults.dataValue("recentHistory.unreadable"), QByteArray("[{\"id\": 12}]"));
    EXPECT_EQ(stored().size(), 1u);
}

TEST_F(HistoryStoreTest, HistoryStoredAsPlainJsonIsSetAsideAsItWas)
{
    // Not data at all: a list written into the settings file by hand.
    defaults.setArray("recentHistory", QJsonArray { QJsonObject { { "text", "kept" } } });
    HistoryStore history(defaults);
    EXPECT_TRUE(history.items().empty());
    history.add(item(0));
    EXPECT_EQ(defaults.dataValue("recentHistory.unreadable"), QByteArray(R"([{"text":"kept"}])"));
    EXPECT_EQ(stored().size(), 1u);
}

TEST_F(HistoryStoreTest, AddPutsNewestFirstPrunesAndNotifies)
{
    store({ item(8 * day, "old"), item(60, "recent") });
    HistoryStore history(defaults);
    // Attached after loading, which has already dropped "old", so the one signal counted comes
    // from add().
    QSignalSpy spy(&history, &HistoryStore::itemsChanged);
    history.add(item(0, "newest"));
    ASSERT_EQ(history.items().size(), 2u);
    EXPECT_EQ(history.items()[0].text, "newest");
    EXPECT_EQ(spy.count(), 1);
    // Setting an equal list is no change and sends no signal.
    history.setItems(history.items());
    EXPECT_EQ(spy.count(), 1);
}

TEST_F(HistoryStoreTest, ClearLeavesAnEmptyArray)
{
    store({ item(10) });
    HistoryStore history(defaults);
    history.clear();
    EXPECT_EQ(*defaults.dataValue("recentHistory"), QByteArray("[]"));
}

struct SpeedCase {
    const char* name;
    // In order: text, speech seconds, processing seconds, cleanup, spoken word count.
    std::vector<std::tuple<QString, std::optional<double>, std::optional<double>, std::optional<QString>, std::optional<int64_t>>> items;
    // Empty means no summary is expected, and the fields after it are then not compared.
    std::optional<int64_t> wordsPerMinute;
    double timesFaster = 0;
    int64_t count = 0;
    int64_t words = 0;
};

TEST(HistorySpeedSummaryTest, Table)
{
    const QString thirtyWords = QString("word ").repeated(30);
    // The rate uses speech time alone: 60 words in 24 seconds is 150 a minute, and the 1.0 second
    // of processing does not lower it, though an item without a processing time is skipped. The
    // typing factor is the unrounded rate over 40, so 25 words in 24 seconds gives 62.5, reported
    // as 63, but 62.5 / 40 = 1.5625. With "medium" cleanup the spoken count replaces the words of
    // the text: 12 in 12 seconds is 60, although the text has three.
    const std::vector<SpeedCase> cases = {
        { "no items", {}, std::nullopt },
        { "two items of thirty words", { { thirtyWords, 12.0, 1.0, "light", std::nullopt }, { thirtyWords, 12.0, 0.0, "light", std::nullopt } }, 150, 3.75, 2, 60 },
        { "halves round away from zero", { { QString("w ").repeated(25), 24.0, 0.5, std::nullopt, std::nullopt } }, 63, 1.5625, 1, 25 },
        { "medium without spoken count skipped", { { "a b c", 3.0, 0.1, "medium", std::nullopt } }, std::nullopt },
        { "medium with spoken count counts it", { { "a b c", 12.0, 0.1, "medium", 12 } }, 60, 1.5, 1, 12 },
        { "zero speech skipped", { { "a b", 0.0, 0.1, std::nullopt, std::nullopt } }, std::nullopt },
        { "absent processing skipped", { { "a b", 2.0, std::nullopt, std::nullopt, std::nullopt } }, std::nullopt },
        { "line breaks split words", { { "a\nb\u2028c", 3.0, 0.0, std::nullopt, std::nullopt } }, 60, 1.5, 1, 3 },
    };
    for (const auto& c : cases) {
        std::vector<HistoryStore::Item> items;
        for (const auto& [text, speech, processing, cleanup, spoken] : c.items) {
            HistoryStore::Item i;
            i.text = text;
            i.speechSeconds = speech;
            i.processingSeconds = processing;
            i.cleanup = cleanup;
            i.spokenWordCount = spoken;
            items.push_back(i);
        }
        const auto summary = HistoryStore::speedSummary(items);
        // Must come first: it stops the test on a mismatch, so the expected rate is dereferenced
        // below only when it exists.
        ASSERT_EQ(summary.has_value(), c.wordsPerMinute.has_value()) << c.name;
        if (!summary)
            continue;
        EXPECT_EQ(summary->wordsPerMinute, *c.wordsPerMinute) << c.name;
        EXPECT_DOUBLE_EQ(summary->timesFasterThanTyping, c.timesFaster) << c.name;
        EXPECT_EQ(summary->dictationCount, c.count) << c.name;
        EXPECT_EQ(summary->wordCount, c.words) << c.name;
    }
}

} // namespace
} // namespace sayloft
