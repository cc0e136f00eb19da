/*
 * Pins the fixed phrase table and the way a 64-bit seed becomes a study list: the 12 core phrases
 * in table order, then one challenge phrase for each of the six categories. ids() reduces phrases
 * to their identifiers, so a whole selection compares in one expectation. One table fixes exact
 * picks for a few seeds, and a sweep checks the shape of the list for many more.
 */
#include "services/accuracy/AccuracyPhrase.h"

#include <QStringList>
#include <gtest/gtest.h>

#include <cstdint>
#include <set>

namespace sayloft {
namespace {

QStringList ids(const std::vector<AccuracyPhrase>& phrases)
{
    QStringList out;
    for (const AccuracyPhrase& phrase : phrases)
        out << phrase.id;
    return out;
}

TEST(AccuracyPhrase, TableShape)
{
    ASSERT_EQ(AccuracyPhrase::all().size(), 30u);
    EXPECT_EQ(AccuracyPhrase::categories(),
        (std::vector<QString>{"Everyday", "Numbers", "Names", "Punctuation", "Homophones", "Technical"}));
    EXPECT_EQ(AccuracyPhrase::coreCount(), 12);
    EXPECT_EQ(ids(AccuracyPhrase::corePhrases()),
        QStringList({"everyday-01", "everyday-02", "numbers-01", "numbers-02", "names-01", "names-02",
            "punctuation-01", "punctuation-02", "homophones-01", "homophones-02", "technical-01", "technical-02"}));
    EXPECT_EQ(AccuracyPhrase::phrase("names-05")->text, QString::fromUtf8("Priya and Fran\u00e7ois will meet us near the Schuylkill River."));
}

struct SeedCase {
    uint64_t seed;
    QStringList picks;
};

TEST(AccuracyPhrase, SeedPicksOneChallengePerCategory)
{
    // Exact picks, so a change in how the seed is turned into choices fails here even if it still
    // yields one phrase per category. Seeds 0 and UINT64_MAX are the two ends of the range.
    const SeedCase cases[] = {
        {0, {"everyday-04", "numbers-03", "names-04", "punctuation-04", "homophones-04", "technical-03"}},
        {1, {"everyday-05", "numbers-04", "names-03", "punctuation-05", "homophones-03", "technical-05"}},
        {42, {"everyday-04", "numbers-04", "names-03", "punctuation-03", "homophones-04", "technical-03"}},
        {UINT64_MAX, {"everyday-05", "numbers-03", "names-04", "punctuation-03", "homophones-03", "technical-04"}},
    };
    const QStringList core = ids(AccuracyPhrase::corePhrases());
    for (const SeedCase& c : cases) {
        const QStringList chosen = ids(AccuracyPhrase::phrases(c.seed));
        EXPECT_EQ(chosen, core + c.picks) << c.seed;
        EXPECT_EQ(ids(AccuracyPhrase::phrases(c.seed)), chosen) << "the same seed, the same list";
    }
}

TEST(AccuracyPhrase, ManySeedsNeverPickACoreOrRepeatACategory)
{
    for (uint64_t seed = 0; seed < 2000; seed += 7) {
        // Multiplying by 2^32 + 1 copies the seed into both 32-bit halves, so 7 becomes
        // 0x0000000700000007 and the high bits vary too.
        const auto chosen = AccuracyPhrase::phrases(seed * 0x100000001ULL);
        ASSERT_EQ(chosen.size(), 18u);
        std::set<QString> categories;
        // Indexes 0 to 11 are the core phrases; 12 to 17 follow the order of categories().
        for (std::size_t k = 12; k < chosen.size(); ++k) {
            EXPECT_EQ(chosen[k].tier, AccuracyPhrase::Tier::challenge);
            EXPECT_EQ(chosen[k].category, AccuracyPhrase::categories()[k - 12]);
            categories.insert(chosen[k].category);
        }
        EXPECT_EQ(categories.size(), 6u);
    }
}

TEST(AccuracyPhrase, LookupIsExact)
{
    EXPECT_TRUE(AccuracyPhrase::phrase("everyday-01"));
    EXPECT_FALSE(AccuracyPhrase::phrase("Everyday-01"));
    EXPECT_FALSE(AccuracyPhrase::phrase("everyday-06"));
    EXPECT_FALSE(AccuracyPhrase::phrase(""));
}

} // namespace
} // namespace sayloft
