/*
 * Follows a study session from make(), which builds it from a seed and a start time, through
 * results filed by phrase id, to its JSON form and the store that keeps it in a settings file.
 * Times are seconds since 1970 in memory but seconds since 2001 in the stored form. decode() and
 * the store's load() give nothing rather than a partly filled session when the stored form is
 * wrong. The last test reads two submission markers from the same settings file.
 */
#include "platform/SettingsFile.h"
#include "services/accuracy/AccuracyStudySession.h"
#include "services/accuracy/AccuracyStudySessionStore.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdint>

namespace sayloft {
namespace {

// Builds a result whose counts agree: hits plus deletions equal refWords, and the missed positions
// are the last ones. For 9 words with 1 deletion that is 8 hits and missed position 8. The id must
// be in the phrase table, because the category is read from there.
AccuracyStoredResult result(const QString& id, int refWords, int deletions = 0)
{
    AccuracyStoredResult r;
    r.phraseID = id;
    r.category = AccuracyPhrase::phrase(id)->category;
    r.referenceWords = refWords;
    r.deletions = deletions;
    r.hits = refWords - deletions;
    r.elapsedMs = 1234;
    r.fallbackUsed = deletions > 0;
    for (int k = refWords - deletions; k < refWords; ++k)
        r.missedReferencePositions.push_back(k);
    return r;
}

// Changes one member of an encoded session, or removes it when value is undefined, so that a bad
// form differs from a good one in a single place.
QByteArray withMember(const QByteArray& json, const char* name, const QJsonValue& value)
{
    QJsonObject object = QJsonDocument::fromJson(json).object();
    if (value.isUndefined())
        object.remove(QLatin1String(name));
    else
        object.insert(QLatin1String(name), value);
    // Keep the seed a plain integer: re-inserted by the session's own encoder shape.
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

TEST(AccuracyStudySession, FreshSessionHoldsTheSeedsPhrases)
{
    const auto session = AccuracyStudySession::make(0, 1'000'000);
    ASSERT_EQ(session.selectedPhraseIDs.size(), 18u);
    EXPECT_EQ(session.selectedPhraseIDs[12], "everyday-04");
    EXPECT_EQ(session.selectedPhraseIDs[17], "technical-03");
    EXPECT_EQ(session.currentIndex, 0);
    EXPECT_EQ(session.microphoneClass, AccuracyMicrophoneClass::preferNot);
    EXPECT_EQ(session.noiseBand, AccuracyNoiseBand::preferNot);
    EXPECT_EQ(session.startedAt, session.updatedAt);
    EXPECT_FALSE(session.isFinished());
}

TEST(AccuracyStudySession, RoundTripsWithTheFullSeedAndWithoutFinishedAt)
{
    // 2^53 + 1 is the first whole number a double cannot hold, and UINT64_MAX does not fit a
    // signed 64-bit integer, so the seed has to keep all 64 bits on its way through JSON.
    for (const uint64_t seed : {uint64_t{0}, uint64_t{42}, uint64_t{1} << 53 | 1, UINT64_MAX}) {
        // Quarter and half seconds are exact in binary, so moving the time to the 2001 epoch and
        // back loses nothing and the sessions can be compared with ==.
        auto session = AccuracyStudySession::make(seed, 1'700'000'000.25);
        session.results["names-01"] = result("names-01", 9, 1);
        session.microphoneClass = AccuracyMicrophoneClass::builtIn;
        session.noiseBand = AccuracyNoiseBand::noisy;
        session.currentIndex = 4;
        const QByteArray json = session.encoded();
        // An unfinished session leaves the member out instead of writing null.
        EXPECT_FALSE(json.contains("finishedAt"));
        EXPECT_TRUE(json.contains("\"Built-in Mac microphone\""));
        EXPECT_EQ(AccuracyStudySession::decode(json), session) << seed;

        session.finishedAt = 1'700'000'100.5;
        EXPECT_EQ(AccuracyStudySession::decode(session.encoded()), session) << seed;
    }
}

TEST(AccuracyStudySession, StoredFormUsesDatesSince2001)
{
    // 978,307,200 is the Unix time of the start of 2001 in UTC, so this start time is stored as
    // 10.5.
    const auto session = AccuracyStudySession::make(7, 978'307'200.0 + 10.5);
    const QJsonObject object = QJsonDocument::fromJson(session.encoded()).object();
    EXPECT_EQ(object.value("startedAt").toDouble(), 10.5);
    EXPECT_EQ(object.value("seed").toInteger(), 7);
    EXPECT_EQ(object.value("id").toString(), session.id.toString(QUuid::WithoutBraces).toUpper());
}

struct BadForm {
    const char* name;
    const char* member;
    QJsonValue value; // undefined removes the member
};

TEST(AccuracyStudySession, MissingOrMistypedMembersDoNotDecode)
{
    const QByteArray good = AccuracyStudySession::make(3, 800'000'000).encoded();
    // Without this check, a broken encoding would make all the failing cases below pass for the
    // wrong reason.
    ASSERT_TRUE(AccuracyStudySession::decode(good));
    // -3 and 1.5 are valid JSON numbers, so checking the JSON type alone would let them through.
    // finishedAt may be absent, but a value that is present has to be a number.
    const BadForm cases[] = {
        {"no noiseBand", "noiseBand", QJsonValue(QJsonValue::Undefined)},
        {"no seed", "seed", QJsonValue(QJsonValue::Undefined)},
        {"seed as text", "seed", QJsonValue("3")},
        {"negative seed", "seed", QJsonValue(-3)},
        {"fractional index", "currentIndex", QJsonValue(1.5)},
        {"unknown microphone text", "microphoneClass", QJsonValue("Built-in")},
        {"not a UUID", "id", QJsonValue("abc")},
        {"results not an object", "results", QJsonValue(QJsonArray{})},
        {"result missing a member", "results", QJsonObject{{"names-01", QJsonObject{{"phraseID", "names-01"}}}}},
        {"finishedAt as text", "finishedAt", QJsonValue("yesterday")},
    };
    for (const BadForm& c : cases)
        EXPECT_FALSE(AccuracyStudySession::decode(withMember(good, c.member, c.value))) << c.name;
    // This also shows that the rewrite in withMember() does not spoil a session by itself, so the
    // failures above come from the changed member.
    EXPECT_TRUE(AccuracyStudySession::decode(withMember(good, "extra", QJsonValue("ignored")))) << "unknown members are ignored";
    EXPECT_FALSE(AccuracyStudySession::decode("not json"));
    EXPECT_FALSE(AccuracyStudySession::decode("[]"));
}

TEST(AccuracyStudySession, ResumableForFourteenCalendarDaysInclusive)
{
    auto session = AccuracyStudySession::make(1, 0);
    // Both times are 9:30 local time, so the limit is 14 calendar days and not 14 times 24 hours.
    // Where clocks go forward in between, as in New York on 8 March 2026, the span is an hour
    // shorter; a limit counted in seconds would then last until 10:30 and fail the check one
    // second after expiry.
    session.updatedAt = QDateTime(QDate(2026, 3, 2), QTime(9, 30)).toMSecsSinceEpoch() / 1000.0;
    const double expiry = QDateTime(QDate(2026, 3, 16), QTime(9, 30)).toMSecsSinceEpoch() / 1000.0;
    EXPECT_TRUE(session.isResumable(session.updatedAt));
    EXPECT_TRUE(session.isResumable(expiry));
    EXPECT_FALSE(session.isResumable(expiry + 1));
}

TEST(AccuracyStudySession, CompletionTests)
{
    auto session = AccuracyStudySession::make(0, 0);
    EXPECT_FALSE(session.isComplete());
    for (const AccuracyPhrase& phrase : AccuracyPhrase::corePhrases())
        session.results[phrase.id] = result(phrase.id, 5);
    EXPECT_TRUE(session.isCoreComplete());
    EXPECT_FALSE(session.isComplete()) << "challenge phrases still unscored";
    for (const QString& id : session.selectedPhraseIDs)
        session.results[id] = result(id, 5);
    EXPECT_TRUE(session.isComplete());

    // The reverse case: the six challenge results do not stand in for core phrases.
    auto challengesOnly = AccuracyStudySession::make(0, 0);
    for (std::size_t k = 12; k < challengesOnly.selectedPhraseIDs.size(); ++k)
        challengesOnly.results[challengesOnly.selectedPhraseIDs[k]] = result(challengesOnly.selectedPhraseIDs[k], 5);
    EXPECT_FALSE(challengesOnly.isCoreComplete());
    // Completeness is judged by the selected ids, so with none left there is nothing to score,
    // whatever results are still held.
    challengesOnly.selectedPhraseIDs.clear();
    EXPECT_TRUE(challengesOnly.isComplete()) << "an empty list is complete";
}

class SessionStoreTest : public ::testing::Test {
protected:
    // The order matters: defaults needs a path inside dir, and store is built on defaults.
    // Destruction runs the other way, so the directory goes last.
    QTemporaryDir dir;
    SettingsFile defaults{dir.filePath("defaults.json")};
    AccuracyStudySessionStore store{defaults};
};

TEST_F(SessionStoreTest, SavesLoadsAndRemoves)
{
    EXPECT_FALSE(store.load());
    auto session = AccuracyStudySession::make(UINT64_MAX, 900'000'000);
    session.results["everyday-01"] = result("everyday-01", 11);
    store.save(session);
    EXPECT_EQ(store.load(), session);
    store.remove();
    EXPECT_FALSE(defaults.contains("accuracyStudySessionV2"));
    EXPECT_FALSE(defaults.contains("accuracyStudySessionV2.unreadable"));
}

TEST_F(SessionStoreTest, UnreadableValueIsSetAsideBeforeItGoes)
{
    // Valid JSON without the members a session needs, so it fails in decode() and not in the JSON
    // parser.
    const QByteArray older = R"({"id":"x","phrases":["everyday-01"]})";
    defaults.setData("accuracyStudySessionV2", older);
    EXPECT_FALSE(store.load());
    EXPECT_EQ(defaults.dataValue("accuracyStudySessionV2.unreadable"), older);

    // A value stored as a string instead of data is set aside as its JSON text, quotation marks
    // included, and replaces the copy saved before.
    defaults.setString("accuracyStudySessionV2", "not data at all");
    EXPECT_FALSE(store.load());
    EXPECT_EQ(defaults.dataValue("accuracyStudySessionV2.unreadable"), QByteArray("\"not data at all\""));
}

TEST_F(SessionStoreTest, SubmissionMarkers)
{
    using namespace AccuracySubmissionClient;
    EXPECT_FALSE(hasPendingSubmission(defaults));
    defaults.setString("accuracyStudyPendingSubmission", "text");
    EXPECT_FALSE(hasPendingSubmission(defaults));
    // Being stored as data is what counts, not the content: empty bytes mark a pending submission,
    // while the string above does not.
    defaults.setData("accuracyStudyPendingSubmission", QByteArray());
    EXPECT_TRUE(hasPendingSubmission(defaults));

    EXPECT_FALSE(lastReceipt(defaults));
    defaults.setData("accuracyStudyLastReceipt", R"({"submissionID":"abc"})");
    EXPECT_FALSE(lastReceipt(defaults)) << "without receivedAt";
    defaults.setData("accuracyStudyLastReceipt", "[1,2]");
    EXPECT_FALSE(lastReceipt(defaults));
    defaults.setData("accuracyStudyLastReceipt", R"({"submissionID":"abc","receivedAt":100})");
    // receivedAt also counts from 2001, so 100 becomes 978,307,200 + 100.
    EXPECT_EQ(lastReceipt(defaults), (Receipt{"abc", 978'307'300.0}));
}

} // namespace
} // namespace sayloft
