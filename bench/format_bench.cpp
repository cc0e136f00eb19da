// The formatter's cost per dictation. Each formatter stage adds its benchmark here.
#include "format/tidy/SingleWordDictation.h"
#include "text/DictationTextSafety.h"
#include "text/RegexCache.h"
#include "text/RegexMatch.h"
#include "text/Text.h"
#include "text/TokenTests.h"

#include <benchmark/benchmark.h>

namespace {

using namespace sayloft;

// A dictation of about a minute, with the literals the protected spans look for.
std::u16string dictation(std::size_t repeats)
{
    std::u16string text;
    for (std::size_t i = 0; i < repeats; ++i) {
        // The trailing space keeps copies apart, so "done?" is never glued to the next "so". One
        // "um" is a hesitation, while "The word um is fine" uses the same letters as content.
        text += u"so um I was thinking we could, uh, meet on Monday at three. The word um is fine. "
                u"Send the notes to jo.doe@example.com and see https://example.com/a?b=1 or files.example/report, "
                u"then run `make test` and say \"ship it\" when it’s done? ";
    }
    return text;
}

void BM_ComputeProtectedRanges(benchmark::State& state)
{
    const std::u16string text = dictation(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(DictationTextSafety::computeProtectedRanges(text));
    // The library expects the total over all iterations. The size counts UTF-16 code units, so it
    // is multiplied by the two bytes of each. The resulting rate lets 1, 4 and 400 copies be
    // compared directly.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size() * sizeof(char16_t)));
}
BENCHMARK(BM_ComputeProtectedRanges)->Arg(1)->Arg(4)->Arg(400);

void BM_ProtectedRangesMemoHit(benchmark::State& state)
{
    const std::u16string text = dictation(4);
    // This untimed call comes first so that the loop measures only repeat calls on an unchanged
    // text.
    DictationTextSafety::protectedRanges(text);
    for (auto _ : state)
        benchmark::DoNotOptimize(DictationTextSafety::protectedRanges(text));
}
BENCHMARK(BM_ProtectedRangesMemoHit);

void BM_SafeFormattedText(benchmark::State& state)
{
    const std::u16string original = dictation(static_cast<std::size_t>(state.range(0)));
    std::u16string candidate = original;
    // The original starts with a lower-case "s", so the two strings differ in exactly one letter
    // and are never equal. Writing to index 0 needs a non-empty text, so every Arg must be at
    // least 1.
    candidate[0] = u'S';
    for (auto _ : state)
        benchmark::DoNotOptimize(DictationTextSafety::safeFormattedText(candidate, original));
}
BENCHMARK(BM_SafeFormattedText)->Arg(1)->Arg(4)->Arg(400);

void BM_RegexCacheLookup(benchmark::State& state)
{
    const std::u16string pattern = u"(?i)\\b(?:um|uh)\\b";
    // Asking for the pattern once before timing keeps its first use out of the measured lookups.
    DeterministicFormat::regex(pattern);
    for (auto _ : state)
        benchmark::DoNotOptimize(DeterministicFormat::regex(pattern));
}
BENCHMARK(BM_RegexCacheLookup);

void BM_GraphemeCount(benchmark::State& state)
{
    // Arg 1 puts an accented letter and a joined emoji in front: woman, zero-width joiner and
    // laptop are five UTF-16 units but one grapheme. Arg 0 is not pure ASCII either, because the
    // dictation contains a curly apostrophe.
    const std::u16string text = state.range(0) == 0 ? dictation(4) : u"caf\u00E9 \U0001F469\u200D\U0001F4BB " + dictation(4);
    for (auto _ : state)
        benchmark::DoNotOptimize(text::graphemeCount(text));
}
BENCHMARK(BM_GraphemeCount)->Arg(0)->Arg(1);

void BM_TokenTests(benchmark::State& state)
{
    const std::vector<std::u16string> tokens = text::splitAtSpacesAndTabs(dictation(4));
    for (auto _ : state) {
        // Adding up the three answers for each token makes every call count towards one value, so
        // a single DoNotOptimize keeps them all from being removed.
        std::size_t hits = 0;
        for (const std::u16string& token : tokens)
            hits += DeterministicFormat::isWebAddress(token) + DeterministicFormat::isAbbreviation(token)
                + DeterministicFormat::endsWithTerminalPunctuation(token);
        benchmark::DoNotOptimize(hits);
    }
}
BENCHMARK(BM_TokenTests);

void BM_NormalizeSingleWord(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(DeterministicFormat::normalizeSingleWord(u"  um, Thanks! "));
}
BENCHMARK(BM_NormalizeSingleWord);

} // namespace

BENCHMARK_MAIN();
