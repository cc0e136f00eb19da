// The whole Format level on one raw recognised dictation: tidy, the spoken-language rules, the
// safety checks and the layout chain, on a typical minute of speech and up to the 8 000-character
// limit, to see how it grows with the length of the text.
#include "bench/BenchText.h"
#include "format/FormatLevel.h"
#include "format/tidy/TidyLevel.h"
#include "text/Text.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

using namespace sayloft;

// Raw recogniser output: lower case, spoken punctuation, hesitations, a restart, a sequence, a
// topic change, a contrast and a spoken date.
std::u16string dictation(std::size_t characters)
{
    static const std::u16string sentences =
        u"um so we met in the, in the garden after lunch and talked about the launch period "
        u"first comma book the room period second comma send the invite period "
        u"separately comma the budget is fine and the deadline is march third period "
        u"send the contract to the new tenant not the agent period "
        u"what is the plan for the review question mark we ship the new build on monday period ";
    return benchtext::repeatedToLength(sentences, characters);
}

// About sixty words, as the recogniser gives them.
std::u16string typicalDictation()
{
    return u"um so we met in the, in the garden after lunch and talked about the launch period it was pretty good "
           u"overall period first comma book the room period second comma send the invite period separately comma "
           u"the deadline is march third period what is the plan question mark we ship the new build on monday "
           u"period anna owns the whole release now period";
}

void BM_FormatLevel(benchmark::State& state)
{
    const std::u16string raw = state.range(0) == 0 ? typicalDictation() : dictation(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(DeterministicFormat::format(raw, true, true));
    state.counters["words"] = static_cast<double>(text::splitAtWhitespace(raw).size());
}

// The Tidy level on the same text: what the Format level adds is the difference.
void BM_TidyLevelSameText(benchmark::State& state)
{
    const std::u16string raw = state.range(0) == 0 ? typicalDictation() : dictation(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(DeterministicFormat::tidyLevel(raw, true, true));
}

// 0 is the typical sixty-word dictation; the others are lengths in characters.
BENCHMARK(BM_FormatLevel)->Arg(0)->Arg(1000)->Arg(2000)->Arg(4000)->Arg(8000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TidyLevelSameText)->Arg(0)->Arg(8000)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
