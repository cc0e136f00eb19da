// Scoring one read-aloud phrase: WER.compute on a 30-word script against a transcript with a
// few recogniser errors, and on 1 000-word pairs, where the full alignment table dominates.
#include "text/WordErrorRate.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

using namespace sayloft;

// `words` words of a script and of a transcript that mishears, drops and adds a word in
// every ten.
std::pair<std::u16string, std::u16string> scriptAndTranscript(int words)
{
    static const std::u16string script[] = {u"Please", u"forward", u"this", u"to", u"Siobhan", u"and",
        u"Joaquin", u"before", u"Thursday,", u"then", u"send", u"the", u"$1,240.50", u"invoice"};
    std::u16string reference;
    std::u16string hypothesis;
    for (int k = 0; k < words; ++k) {
        const std::u16string& word = script[k % std::size(script)];
        reference += word + u" ";
        switch (k % 10) {
        case 3: hypothesis += u"two "; break;               // misheard
        case 6: break;                                       // missed
        case 8: hypothesis += word + u" uh "; break;         // extra
        default: hypothesis += word + u" "; break;
        }
    }
    return {reference, hypothesis};
}

void BM_WerCompute(benchmark::State& state)
{
    const auto [reference, hypothesis] = scriptAndTranscript(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        WER::Result result = WER::compute(reference, hypothesis);
        benchmark::DoNotOptimize(result);
    }
    state.counters["words"] = static_cast<double>(state.range(0));
}
BENCHMARK(BM_WerCompute)->Arg(30)->Arg(1000)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
