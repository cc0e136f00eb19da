// My Words at scale: compiling 1 000 personal entries (two keys each where the space-free
// form applies) and applying the compiled list to an ordinary 60-word dictation.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "rules/common/CorrectionsCompiler.h"
#include "text/Text.h"

namespace {

using namespace sayloft;

std::vector<Corrections::Phrase> thousandEntries()
{
    std::vector<Corrections::Phrase> entries;
    for (int i = 0; i < 1000; ++i) {
        // Half are two-word phrases with a one-word replacement (two key variants each).
        const std::string n = std::to_string(i);
        const std::string wrong = i % 2 ? "term " + n + " x" : "name" + n;
        const std::string right = i % 2 ? "Term" + n + "X" : "Name " + n;
        entries.push_back({ text::fromUtf8(wrong), text::fromUtf8(right) });
    }
    entries.push_back({ u"chat gpt", u"ChatGPT" });
    entries.push_back({ u"git hub", u"GitHub" });
    return entries;
}

const std::u16string dictation = text::fromUtf8(
    "So I was talking to the team this morning about the new release and we agreed that the "
    "chat gpt notes should go into the git hub wiki before Friday. Then we looked at the budget, "
    "the schedule for the next two weeks, and who will review the changes once the tests pass. "
    "Send me the summary when you can.");

void BM_CompileThousandEntries(benchmark::State& state)
{
    const auto entries = thousandEntries();
    for (auto _ : state)
        benchmark::DoNotOptimize(Corrections::compile(Corrections::layered({}, {}, entries, false, false)));
}

void BM_ApplyThousandEntriesToSixtyWords(benchmark::State& state)
{
    const auto list = Corrections::compile(Corrections::layered({}, {}, thousandEntries(), false, false));
    for (auto _ : state)
        benchmark::DoNotOptimize(Corrections::apply(list, dictation));
}

} // namespace

BENCHMARK(BM_CompileThousandEntries)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ApplyThousandEntriesToSixtyWords)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
