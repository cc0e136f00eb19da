// The Tidy level's cost per dictation: a typical minute of speech, the 8 000-character limit,
// and how the time grows with the length of the text.
#include "bench/BenchText.h"
#include "format/tidy/TidyLevel.h"
#include "format/tidy/TidyPass.h"
#include "text/Text.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

using namespace sayloft;

// Recogniser-style text (lower case, spoken punctuation, hesitations, a stutter, numbers as
// words, a self-correction), cut at a word boundary near the given length.
std::u16string transcript(std::size_t characters)
{
    static const std::u16string sentences =
        u"um so i was thinking we could meet at five thirty on monday period "
        u"the the report is almost done comma but i still need the numbers from john period "
        u"uh can you send me ten copies no wait twelve copies before the meeting question mark "
        u"new paragraph thanks and let me know if anything changes ";
    return benchtext::repeatedToLength(sentences, characters);
}

// About sixty words.
std::u16string typicalDictation()
{
    return u"um so i was thinking we could meet at five thirty on monday period the the report is almost "
           u"done comma but i still need the numbers from john period uh can you send me ten copies no wait "
           u"twelve copies before the meeting question mark new paragraph thanks and let me know if "
           u"anything changes before friday because i am out all of next week";
}

void BM_TidyLevelTypicalDictation(benchmark::State& state)
{
    const std::u16string raw = typicalDictation();
    state.counters["words"] = static_cast<double>(text::splitAtWhitespace(raw).size());
    for (auto _ : state)
        benchmark::DoNotOptimize(DeterministicFormat::tidyLevel(raw, true, true));
}
BENCHMARK(BM_TidyLevelTypicalDictation)->Unit(benchmark::kMicrosecond);

void BM_TidyLevelByLength(benchmark::State& state)
{
    const std::u16string raw = transcript(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(DeterministicFormat::tidyLevel(raw, true, true));
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_TidyLevelByLength)->Arg(1000)->Arg(2000)->Arg(4000)->Arg(8000)->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);

void BM_TidyPassByLength(benchmark::State& state)
{
    const std::u16string raw = transcript(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(DeterministicFormat::tidy(raw, true, true, true));
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_TidyPassByLength)->Arg(1000)->Arg(8000)->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
