/*
 * Tests the list of samples a user has flagged as inaccurate, kept as a JSON array under one
 * settings key. Constructing a store loads and prunes that list; flag, update and discard change
 * it and write it back. Most tests therefore put bytes into the settings first, then build a store
 * on them and compare both its items and the stored bytes. The static encode, decode and prune are
 * also tested directly, with times taken from a fake clock or a fixed date.
 */
#include "feedback/FlaggedSampleStore.h"
#include "platform/SettingsFile.h"
#include "platform/base/JsonDate.h"
#include "support/FakeClock.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace sayloft {
namespace {

using Status = FlaggedSampleStore::Status;

// Each sample gets a random id, which the tests compare to see which samples were kept and in what
// order.
FlaggedSampleStore::Sample sampleAt(double createdAt, Status status = Status::localOnly, QString text = "text")
{
    FlaggedSampleStore::Sample s;
    s.id = QUuid::createUuid();
    s.createdAt = createdAt;
    s.originalText = text;
    s.redactedText = text;
    s.status = status;
    return s;
}

// Local midnight-independent: 14 calendar days back from `now` at the same local time.
double calendarDaysBefore(double now, int days)
{
    // addDays keeps the local time of day, so across a clock change the result is not a multiple
    // of 86400 seconds away.
    return static_cast<double>(QDateTime::fromSecsSinceEpoch(static_cast<qint64>(now)).addDays(-days).toSecsSinceEpoch());
}

class FlaggedSampleStoreTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    SettingsFile defaults { dir.filePath("defaults.json") };
    testing::FakeClock clock;

    // Writes straight to the settings, so it has to run before the store that is meant to load the
    // list is built.
    void store(const std::vector<FlaggedSampleStore::Sample>& samples)
    {
        defaults.setData("flaggedAccuracySamples", FlaggedSampleStore::encode(samples));
    }
    // A missing key and an empty value look the same here; where that matters, a test asks
    // defaults.contains.
    QByteArray stored() { return defaults.dataValue("flaggedAccuracySamples").value_or(QByteArray()); }
};

TEST_F(FlaggedSampleStoreTest, PruningKeepsRecentUndiscardedSamplesInOrderUpToTheLimit)
{
    // A whole number of seconds, because calendarDaysBefore drops fractions and the cutoff cases
    // differ by just one second.
    clock.setWallTime(1.76e9); // a date in 2025
    const double now = clock.now();
    const double cutoff = calendarDaysBefore(now, 14);
    struct Case {
        const char* name;
        std::vector<FlaggedSampleStore::Sample> in;
        int limit;
        std::vector<size_t> kept; // indexes into `in`
    };
    // The limit case shows the order of the steps. Age first drops index 0, then the limit of 2
    // keeps 1 and 2; the limit first would keep 0 and 1, and age would then leave only 1.
    const Case cases[] = {
        { "exactly at the cutoff stays, a second older goes", { sampleAt(now), sampleAt(cutoff), sampleAt(cutoff - 1) }, 40, { 0, 1 } },
        { "discarded never stays", { sampleAt(now, Status::discarded), sampleAt(now - 5) }, 40, { 1 } },
        { "readyToSend stays like localOnly", { sampleAt(now, Status::readyToSend) }, 40, { 0 } },
        { "the limit cuts the tail, after the age filter", { sampleAt(cutoff - 10), sampleAt(now), sampleAt(now - 1), sampleAt(now - 2) }, 2, { 1, 2 } },
        { "no sorting: an older sample first stays first", { sampleAt(now - 100), sampleAt(now) }, 40, { 0, 1 } },
        { "limit 0 keeps nothing", { sampleAt(now) }, 0, {} },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto kept = FlaggedSampleStore::prune(c.in, now, 14, c.limit);
        ASSERT_EQ(kept.size(), c.kept.size());
        for (size_t i = 0; i < kept.size(); ++i)
            EXPECT_EQ(kept[i].id, c.in[c.kept[i]].id);
    }
}

TEST_F(FlaggedSampleStoreTest, PruningCountsCalendarDaysInLocalTimeAcrossAClockChange)
{
    // Berlin moves its clocks on 2025-03-30: fourteen calendar days before 10:00 on 2025-04-05
    // is 10:00 on 2025-03-22, which is 14 days less one hour of seconds earlier.
    qputenv("TZ", "Europe/Berlin");
    // Makes the C library read the changed TZ, which it otherwise may have cached.
    tzset();
    const double now = static_cast<double>(QDateTime(QDate(2025, 4, 5), QTime(10, 0)).toSecsSinceEpoch());
    const double fourteenDaysOfSeconds = now - 14 * 86400;
    // The first sample is 14 × 86400 s old, which is 09:00 on 22 March in Berlin and an hour
    // before the cutoff. The second, 3600 s later, falls exactly on 10:00 and stays.
    const auto kept = FlaggedSampleStore::prune({ sampleAt(fourteenDaysOfSeconds), sampleAt(fourteenDaysOfSeconds + 3600) }, now, 14, 40);
    // Done before the assertions: a failing ASSERT leaves the test at once and would carry the
    // Berlin zone into later tests.
    qunsetenv("TZ");
    tzset();
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].createdAt, fourteenDaysOfSeconds + 3600);
}

TEST_F(FlaggedSampleStoreTest, LoadingPrunesAndRewritesOnlyWhenSomethingWasDropped)
{
    const double now = clock.now();
    {
        SCOPED_TRACE("no stored value: nothing written");
        FlaggedSampleStore samples(defaults);
        EXPECT_TRUE(samples.items().empty());
        // Loading must not create the key when there was nothing to prune.
        EXPECT_FALSE(defaults.contains("flaggedAccuracySamples"));
    }
    {
        SCOPED_TRACE("a discarded sample is dropped and the list re-saved");
        store({ sampleAt(now, Status::discarded), sampleAt(now - 1, Status::readyToSend) });
        FlaggedSampleStore samples(defaults);
        ASSERT_EQ(samples.items().size(), 1u);
        EXPECT_EQ(samples.items()[0].status, Status::readyToSend);
        EXPECT_TRUE(stored().contains("\"status\":\"readyToSend\""));
        EXPECT_FALSE(stored().contains("discarded"));
    }
    {
        SCOPED_TRACE("41 recent samples: the first 40 stay");
        std::vector<FlaggedSampleStore::Sample> many;
        for (int i = 0; i < 41; ++i)
            many.push_back(sampleAt(now - i));
        store(many);
        FlaggedSampleStore samples(defaults);
        ASSERT_EQ(samples.items().size(), 40u);
        EXPECT_EQ(samples.items().back().id, many[39].id);
        // The shortened list was also written back, not just cut in memory.
        EXPECT_EQ(FlaggedSampleStore::decode(stored())->size(), 40u);
    }
}

TEST_F(FlaggedSampleStoreTest, AnUnreadableListLoadsEmptyAndIsSetAsideBeforeTheNextWrite)
{
    // Starts from a valid encoded sample and spoils one key, so the unknown status is the only
    // reason for decoding to fail.
    QJsonObject bad = QJsonDocument::fromJson(FlaggedSampleStore::encode({ sampleAt(clock.now()) })).array()[0].toObject();
    bad.insert("status", "archived");
    const QByteArray raw = QJsonDocument(QJsonArray { bad }).toJson(QJsonDocument::Compact);
    defaults.setData("flaggedAccuracySamples", raw);

    FlaggedSampleStore samples(defaults);
    EXPECT_TRUE(samples.items().empty());
    EXPECT_EQ(stored(), raw); // left in place at start-up

    HistoryStore::Item item { QUuid::createUuid(), "hello", clock.now(), {}, {}, {}, {} };
    samples.flag(item);
    // The first write after a failed load copies the old bytes to a second key, so flagging a new
    // sample does not destroy them.
    EXPECT_EQ(defaults.dataValue("flaggedAccuracySamples.unreadable"), raw);
    EXPECT_EQ(FlaggedSampleStore::decode(stored())->size(), 1u);
}

TEST_F(FlaggedSampleStoreTest, DecodingIsStrictAboutRequiredKeysAndTypes)
{
    const QJsonObject good = QJsonDocument::fromJson(FlaggedSampleStore::encode({ sampleAt(clock.now()) })).array()[0].toObject();
    // Returns a list of one good sample with a single key changed, or removed when the value is
    // undefined.
    auto with = [&](const char* key, QJsonValue value) {
        QJsonObject o = good;
        if (value.isUndefined())
            o.remove(key);
        else
            o.insert(key, value);
        return QJsonDocument(QJsonArray { o }).toJson();
    };
    // Ids are stored in upper case, but lower case is read too.
    EXPECT_TRUE(FlaggedSampleStore::decode(with("id", good.value("id").toString().toLower())));
    EXPECT_TRUE(FlaggedSampleStore::decode(with("cleanup", QJsonValue::Undefined)));
    for (const char* required : { "id", "createdAt", "originalText", "redactedText", "note", "status" })
        EXPECT_FALSE(FlaggedSampleStore::decode(with(required, QJsonValue::Undefined))) << required;
    EXPECT_FALSE(FlaggedSampleStore::decode(with("createdAt", "yesterday")));
    // An optional key may be absent, but a bad value in it fails the whole decode and does not
    // count as absent.
    EXPECT_FALSE(FlaggedSampleStore::decode(with("historyID", "not-a-uuid")));
    EXPECT_FALSE(FlaggedSampleStore::decode(with("intendedText", 5)));
    // Valid JSON, but the top level has to be an array.
    EXPECT_FALSE(FlaggedSampleStore::decode("{}"));
}

TEST_F(FlaggedSampleStoreTest, FlagStoresATrimmedNewestFirstSampleAndDropsTheOldestPastForty)
{
    std::vector<FlaggedSampleStore::Sample> forty;
    for (int i = 0; i < 40; ++i)
        forty.push_back(sampleAt(clock.now() - i));
    // Already full: forty samples, newest first, each a second older than the one before.
    store(forty);
    FlaggedSampleStore samples(defaults);
    QSignalSpy changed(&samples, &FlaggedSampleStore::itemsChanged);

    const HistoryStore::Item item { QUuid::createUuid(), "  meet at ten\n", clock.now(), {}, {}, std::nullopt, {} };
    const QUuid id = samples.flag(item);
    ASSERT_EQ(samples.items().size(), 40u);
    const auto& first = samples.items().front();
    EXPECT_EQ(first.id, id);
    EXPECT_EQ(first.originalText, "meet at ten");
    EXPECT_EQ(first.redactedText, "meet at ten");
    EXPECT_EQ(first.note, "");
    EXPECT_EQ(first.historyID, item.id);
    // The new sample takes the front, so forty[39] falls off the end and forty[38] becomes the
    // last.
    EXPECT_EQ(samples.items().back().id, forty[38].id);
    // Adding one sample and dropping another is announced as a single change.
    EXPECT_EQ(changed.count(), 1);

    // Stored exactly as the list is, with no "cleanup" key for an item that had none.
    const QJsonObject storedFirst = QJsonDocument::fromJson(stored()).array()[0].toObject();
    EXPECT_FALSE(storedFirst.contains("cleanup"));
    // Upper case without braces is the stored form of an id, unlike QUuid's own default text.
    EXPECT_EQ(storedFirst.value("id").toString(), id.toString(QUuid::WithoutBraces).toUpper());
    EXPECT_DOUBLE_EQ(storedFirst.value("createdAt").toDouble(), jsondate::toStored(clock.now()));
    EXPECT_EQ(FlaggedSampleStore::decode(stored()), samples.items());

    // The same item again is a second, independent sample.
    const QUuid again = samples.flag(item);
    EXPECT_NE(again, id);
    EXPECT_EQ(samples.items()[1].id, id);
}

TEST_F(FlaggedSampleStoreTest, UpdateKeepsAbsentOptionalsAndStoresEmptyOnes)
{
    FlaggedSampleStore samples(defaults);
    const QUuid id = samples.flag({ QUuid::createUuid(), "text", clock.now(), {}, {}, QString("light"), {} });
    samples.update(id, "red", "note", QString("Intended."), QString("Mail"));
    // A missing optional leaves the earlier value alone, so "Intended." survives, while an empty
    // string is a value and replaces "Mail".
    samples.update(id, "red2", "note2", std::nullopt, QString(""));
    const auto* s = samples.sample(id);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->redactedText, "red2");
    EXPECT_EQ(s->note, "note2");
    EXPECT_EQ(s->intendedText, "Intended.");
    EXPECT_EQ(s->destinationApp, QString(""));
    EXPECT_EQ(FlaggedSampleStore::decode(stored()), samples.items());
    EXPECT_EQ(samples.items()[0].cleanup, "light");
}

TEST_F(FlaggedSampleStoreTest, DiscardRemovesTheSampleAndAnUnknownIdWritesNothing)
{
    FlaggedSampleStore samples(defaults);
    const QUuid id = samples.flag({ QUuid::createUuid(), "text", clock.now(), {}, {}, {}, {} });
    samples.discard(id);
    EXPECT_TRUE(samples.items().empty());
    // Removing the last sample stores an empty list and does not remove the key.
    EXPECT_EQ(stored(), "[]");

    // A write would show as a changed value.
    defaults.setData("flaggedAccuracySamples", "[ ]");
    samples.discard(QUuid::createUuid());
    samples.update(QUuid::createUuid(), "a", "b", QString("c"), QString("d"));
    EXPECT_EQ(stored(), "[ ]");
}

} // namespace
} // namespace sayloft
