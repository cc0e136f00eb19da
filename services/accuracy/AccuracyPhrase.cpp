/*
 * Holds a fixed table of phrases and draws a repeatable selection from it. The table is built
 * once; the category list and the core list are derived from it on first use and then shared. A
 * selection starts with all the core phrases and adds one challenge phrase per category, picked by
 * a number generator started from the seed, so the same seed and table give the same result. With
 * six categories of two core and three challenge phrases each, that makes 12 + 6 = 18 phrases.
 */
#include "services/accuracy/AccuracyPhrase.h"

#include <QSet>

namespace sayloft {
namespace {

using Tier = AccuracyPhrase::Tier;

// Order matters: it fixes the categories' order, the core phrases' order and what each draw picks.
std::vector<AccuracyPhrase> makeTable()
{
    struct Row {
        const char* id;
        const char* category;
        Tier tier;
        const char* text;
    };
    static const Row rows[] = {
        {"everyday-01", "Everyday", Tier::core, "I'll send you the notes right after the meeting this afternoon."},
        {"everyday-02", "Everyday", Tier::core, "Can you let me know whether that time still works for you?"},
        {"everyday-03", "Everyday", Tier::challenge, "Let's grab coffee sometime next week and catch up properly."},
        {"everyday-04", "Everyday", Tier::challenge, "I left the package beside the chair near the front door."},
        {"everyday-05", "Everyday", Tier::challenge, "Would you mind sending that again when you have a minute?"},
        {"numbers-01", "Numbers", Tier::core, "The invoice total came to 1,240 dollars and 50 cents."},
        {"numbers-02", "Numbers", Tier::core, "Let's meet at 3:30 on Tuesday the 17th."},
        {"numbers-03", "Numbers", Tier::challenge, "My number is 555 0142, call me after 9 a.m."},
        {"numbers-04", "Numbers", Tier::challenge, "The new budget is 28,500 dollars for the next 6 months."},
        {"numbers-05", "Numbers", Tier::challenge, "Schedule the follow-up for Friday, August 21st at 10:45."},
        {"names-01", "Names", Tier::core, "Please forward this to Siobhan and Joaquin before Thursday."},
        {"names-02", "Names", Tier::core, "We're driving from Worcester to Albuquerque on Saturday."},
        {"names-03", "Names", Tier::challenge, "Ask Nguyen and Dvorak to review the Kubernetes config."},
        {"names-04", "Names", Tier::challenge, "Dario Velkmar is playing in San Francisco this weekend."},
        {"names-05", "Names", Tier::challenge, "Priya and Fran\u00e7ois will meet us near the Schuylkill River."},
        {"punctuation-01", "Punctuation", Tier::core, "Wait, did you actually finish it, or not?"},
        {"punctuation-02", "Punctuation", Tier::core, "Here's the plan: ship Monday, test Tuesday, launch Friday."},
        {"punctuation-03", "Punctuation", Tier::challenge, "That's wild, she said, but it just might work."},
        {"punctuation-04", "Punctuation", Tier::challenge, "Before you leave, please call me, text Sam, and lock the door."},
        {"punctuation-05", "Punctuation", Tier::challenge, "I asked one question: are we ready to begin?"},
        {"homophones-01", "Homophones", Tier::core, "They're bringing their gear over there by noon."},
        {"homophones-02", "Homophones", Tier::core, "I'm not sure whether the weather will hold today."},
        {"homophones-03", "Homophones", Tier::challenge, "You're right that your account affects the effect we want."},
        {"homophones-04", "Homophones", Tier::challenge, "Please write the right address before we leave."},
        {"homophones-05", "Homophones", Tier::challenge, "Their new site should be visible from over there."},
        {"technical-01", "Technical", Tier::core, "Initialize the API client, then await the async fetch."},
        {"technical-02", "Technical", Tier::core, "Set the variable to null and recompile the binary."},
        {"technical-03", "Technical", Tier::challenge, "The OAuth token expired, so the endpoint returned a 401."},
        {"technical-04", "Technical", Tier::challenge, "Push the TypeScript branch after the GitHub Actions checks pass."},
        {"technical-05", "Technical", Tier::challenge, "The Supabase webhook triggered a serverless function on Vercel."},
    };
    std::vector<AccuracyPhrase> table;
    // The text goes through fromUtf8 because names-05 has a letter outside ASCII; ids and
    // categories are plain ASCII, for which fromLatin1 is enough.
    for (const Row& row : rows)
        table.push_back({QString::fromLatin1(row.id), QString::fromLatin1(row.category), row.tier, QString::fromUtf8(row.text)});
    return table;
}

// One SplitMix64 step: advances the state and returns its mixed output.
uint64_t nextSplitMix(uint64_t& state)
{
    // Unsigned arithmetic wraps by definition, and the generator relies on that. Changing a
    // constant or a shift would change which phrases a given seed selects.
    state += 0x9E3779B97F4A7C15ULL;
    uint64_t z = state;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

} // namespace

const std::vector<AccuracyPhrase>& AccuracyPhrase::all()
{
    static const std::vector<AccuracyPhrase> table = makeTable();
    return table;
}

const std::vector<QString>& AccuracyPhrase::categories()
{
    // The vector keeps the order of first appearance, from Everyday to Technical, which a QSet
    // does not; the set only answers whether a name was seen. Calling all() from inside the
    // initializer makes sure the table exists before it is read.
    static const std::vector<QString> names = [] {
        std::vector<QString> seen;
        QSet<QString> known;
        for (const AccuracyPhrase& phrase : all()) {
            if (!known.contains(phrase.category)) {
                known.insert(phrase.category);
                seen.push_back(phrase.category);
            }
        }
        return seen;
    }();
    return names;
}

const std::vector<AccuracyPhrase>& AccuracyPhrase::corePhrases()
{
    static const std::vector<AccuracyPhrase> core = [] {
        std::vector<AccuracyPhrase> list;
        for (const AccuracyPhrase& phrase : all())
            if (phrase.tier == Tier::core)
                list.push_back(phrase);
        return list;
    }();
    return core;
}

int AccuracyPhrase::coreCount()
{
    return static_cast<int>(corePhrases().size());
}

std::vector<AccuracyPhrase> AccuracyPhrase::phrases(uint64_t seed)
{
    // A copy, so appending leaves the shared core list as it was.
    std::vector<AccuracyPhrase> chosen = corePhrases();
    uint64_t state = seed;
    for (const QString& category : categories()) {
        // Pointers are enough here: the static table is not changed after it is built, so they
        // stay valid, and only the chosen phrase is copied.
        std::vector<const AccuracyPhrase*> candidates;
        for (const AccuracyPhrase& phrase : all())
            if (phrase.category == category && phrase.tier == Tier::challenge)
                candidates.push_back(&phrase);
        // Skipping before the draw means an empty category uses up no number, and the remainder
        // below never divides by zero.
        if (candidates.empty())
            continue;
        // One draw per category, in category order. For Everyday the candidates are everyday-03,
        // everyday-04 and everyday-05, so a draw with remainder 1 picks everyday-04. Adding,
        // removing or reordering challenge rows can change what an existing seed selects.
        const uint64_t z = nextSplitMix(state);
        chosen.push_back(*candidates[z % candidates.size()]);
    }
    return chosen;
}

std::optional<AccuracyPhrase> AccuracyPhrase::phrase(const QString& id)
{
    // An exact, case-sensitive match by linear scan. The result is a copy, and an id that is not
    // in the table gives nullopt.
    for (const AccuracyPhrase& phrase : all())
        if (phrase.id == id)
            return phrase;
    return std::nullopt;
}

QString rawValue(AccuracyPhrase::Tier tier)
{
    // Any tier other than core is written as "challenge", so a new tier would need its own branch
    // here.
    return tier == AccuracyPhrase::Tier::core ? QStringLiteral("core") : QStringLiteral("challenge");
}

} // namespace sayloft
