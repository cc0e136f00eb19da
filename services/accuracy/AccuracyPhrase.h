#pragma once
// The fixed script of the accuracy self-test: 30 phrases in six categories of five (two core,
// three challenge each), and the seeded choice of one test's 18 phrases (the 12 core phrases,
// then one challenge per category drawn with SplitMix64). The table is constant; the derived
// lists are built once, thread-safely. Any thread.
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace sayloft {

struct AccuracyPhrase {
    enum class Tier { core, challenge };

    QString id;       // "everyday-01": the key results are stored under
    QString category; // shown as stored
    Tier tier = Tier::core;
    QString text;     // read aloud; the reference for scoring

    bool operator==(const AccuracyPhrase&) const = default;

    // The 30 phrases in table order.
    static const std::vector<AccuracyPhrase>& all();
    // The six category names in table order.
    static const std::vector<QString>& categories();
    // The core phrases in table order (12).
    static const std::vector<AccuracyPhrase>& corePhrases();
    static int coreCount();
    // The 18 phrases of the test for `seed`: the core phrases, then one challenge per category.
    static std::vector<AccuracyPhrase> phrases(uint64_t seed);
    // The phrase with exactly this id (case matters), or none.
    static std::optional<AccuracyPhrase> phrase(const QString& id);
};

// "core" / "challenge".
QString rawValue(AccuracyPhrase::Tier tier);

} // namespace sayloft
