// Self-correction resolver on its worst inputs: 8 000-character texts holding the most cue
// phrases the resolver accepts (80), built so that many rule patterns match and get rejected.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "rules/corrections/SpokenCorrections.h"
#include "rules/common/SpokenCorrectionsRegex.h"
#include "rules/corrections/SpokenCorrectionsRules.h"
#include "text/Text.h"

namespace {

using namespace sayloft;

int cueCount(const std::string& text)
{
    const icu::RegexPattern* cues = SpokenCorrections::regex(SpokenCorrections::cuePattern());
    const std::u16string utf16 = text::fromUtf8(text);
    const icu::UnicodeString input = SpokenCorrections::icuView(utf16);
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::RegexMatcher> matcher(cues->matcher(input, status));
    int count = 0;
    while (matcher->find(status))
        ++count;
    return count;
}

// Adds the sentences, in turn, while the text holds at most `cues` cue phrases (the sentence
// that would pass it is cut to its first cue), then pads with cue-free words to exactly
// 8 000 characters.
std::u16string cueDenseText(const std::vector<std::string>& sentences, int cues)
{
    std::string text;
    for (std::size_t i = 0; cueCount(text) < cues; ++i) {
        const std::string next = text + sentences[i % sentences.size()] + " ";
        if (cueCount(next) > cues) {
            text += "I mean, ";
            continue;
        }
        text = next;
    }
    const std::string padding = "three large boxes of red apples for the team at 12 Baker Street ";
    while (text.size() + padding.size() <= 8000)
        text += padding;
    text.resize(8000, ' ');
    return text::fromUtf8(text);
}

// Corrections of every kind: each pass resolves what it can and the next pass sees the rest.
const std::vector<std::string> resolvable{
    "Meet me Monday. No wait, meet me Tuesday.",
    "Tuesday at 3, no wait, Wednesday at four.",
    "It costs 20 dollars, no wait, 25 dollars.",
    "Bring 3 large boxes, sorry, 4 large boxes.",
    "Leave it in the kitchen, no wait, on the table.",
    "I have three questions, sorry, four questions.",
    "Meet me at gate 12, sorry, gate 14.",
    "Use version 2.1, sorry, version 2.2.",
    "Send it to Anna, sorry, Maria.",
    "Meet Monday, sorry, Tuesday, no wait, Wednesday.",
};

// Near misses: the patterns match but every handler rejects (hesitation, choice, verbs after).
const std::vector<std::string> rejected{
    "Maybe 20 dollars, no, 30 dollars are left",
    "Either two items, sorry, three items or four items",
    "He said in the kitchen, no wait, in the garage is",
    "Decide between room 12, sorry, room 14 is booked",
    "Perhaps twenty one, sorry, twenty two guests are",
    "Whether 3 cups, no, 4 cups of flour is enough",
};

void runResolver(benchmark::State& state, const std::u16string& text)
{
    for (auto _ : state) {
        FormatEdits edits;
        benchmark::DoNotOptimize(SpokenCorrections::apply(text, true, edits));
    }
    state.SetLabel(std::to_string(text::graphemeCount(text)) + " characters");
}

void BM_ResolvableCorrections(benchmark::State& state)
{
    runResolver(state, cueDenseText(resolvable, 80));
}

void BM_RejectedNearMisses(benchmark::State& state)
{
    runResolver(state, cueDenseText(rejected, 80));
}

void BM_MixedCueDense(benchmark::State& state)
{
    std::vector<std::string> mixed = resolvable;
    mixed.insert(mixed.end(), rejected.begin(), rejected.end());
    runResolver(state, cueDenseText(mixed, 80));
}

// One long sentence of numbers and nouns with no sentence mark: the guards see long prefixes.
void BM_OneLongSentence(benchmark::State& state)
{
    std::string text;
    int cues = 0;
    while (text.size() < 7900) {
        text += "then 3 red boxes for 2 blue cups with 5 green bags";
        text += cues < 80 ? ", no, " : " and ";
        ++cues;
    }
    text.resize(8000, ' ');
    runResolver(state, text::fromUtf8(text));
}

// One cue too many: the resolver returns the text after counting.
void BM_OverTheCueLimit(benchmark::State& state)
{
    runResolver(state, cueDenseText(resolvable, 81));
}

// An ordinary long dictation: a few paragraphs with two corrections.
void BM_TypicalDictation(benchmark::State& state)
{
    std::string text;
    for (int i = 0; i < 6; ++i)
        text += "Thanks for the notes on the launch plan. I went through the budget and the schedule with the "
                "team this morning and we agreed on the next steps for the design review. ";
    text += "Let's meet on Monday at 3, no wait, Tuesday at 4. Bring the red folder, sorry, the blue folder.";
    runResolver(state, text::fromUtf8(text));
}

BENCHMARK(BM_TypicalDictation)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ResolvableCorrections)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RejectedNearMisses)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MixedCueDense)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OneLongSentence)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OverTheCueLimit)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
