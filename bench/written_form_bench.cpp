// The written form's cost per dictation: a sixty-word utterance with pauses, names, a question
// and a spoken address turned into written text (the name list loaded beforehand, as the
// recogniser's warm-up does), and how the time grows with the number of words.
#include "platform/sphinx/ProperNounList.h"
#include "platform/sphinx/WrittenForm.h"

#include <benchmark/benchmark.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace sayloft;

// Sixty words as a speaker says them: 30-frame words, comma pauses of 8 frames, sentence
// pauses of 30 (the "|n" marks).
const char* const sixtyWords =
    "hi john |8 thanks for the update |30 i will send the report to sarah by friday |30 "
    "can you check the numbers from london before the meeting on monday |30 the meeting is on "
    "monday |11 no wait |9 on tuesday |30 please write to sam at example dot com |30 "
    "i think we should ship in january |30 what time is the call with emily |30 "
    "i am out all of next week";

std::vector<WordSegment> segments(const std::string& script, std::size_t repeat)
{
    std::vector<WordSegment> words;
    int frame = 0;
    for (std::size_t r = 0; r < repeat; ++r) {
        std::istringstream in(script);
        for (std::string piece; in >> piece;) {
            if (piece[0] == '|') {
                frame += std::stoi(piece.substr(1));
                continue;
            }
            words.push_back({ piece, frame, frame + 29 });
            frame += 30;
        }
        frame += 30;
    }
    return words;
}

void BM_WrittenFormSixtyWordDictation(benchmark::State& state)
{
    const auto& names = ProperNounList::installed();
    const auto words = segments(sixtyWords, 1);
    state.counters["words"] = static_cast<double>(words.size());
    state.counters["names"] = static_cast<double>(names.size());
    for (auto _ : state)
        benchmark::DoNotOptimize(WrittenForm::compose(words, names));
}
BENCHMARK(BM_WrittenFormSixtyWordDictation)->Unit(benchmark::kMicrosecond);

void BM_WrittenFormByLength(benchmark::State& state)
{
    const auto& names = ProperNounList::installed();
    const auto words = segments(sixtyWords, static_cast<std::size_t>(state.range(0)));
    state.counters["words"] = static_cast<double>(words.size());
    for (auto _ : state)
        benchmark::DoNotOptimize(WrittenForm::compose(words, names));
    state.SetComplexityN(static_cast<benchmark::IterationCount>(words.size()));
}
BENCHMARK(BM_WrittenFormByLength)->RangeMultiplier(4)->Range(1, 64)->Complexity()->Unit(benchmark::kMicrosecond);

// Reading and indexing the word list: paid once per process, on the warm-up's worker.
void BM_ProperNounListLoad(benchmark::State& state)
{
    std::ostringstream text;
    {
        std::ifstream in(ProperNounList::installedPath);
        text << in.rdbuf();
    }
    const std::string all = text.str();
    for (auto _ : state)
        benchmark::DoNotOptimize(ProperNounList::fromText(all).size());
}
BENCHMARK(BM_ProperNounListLoad)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
