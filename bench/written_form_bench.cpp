// The written form's cost per dictation: the words' timings read from a decoded sixty-word
// dictation and turned into written text, which is all the recogniser does beyond its old
// hypothesis (the name list loaded beforehand, as the recogniser's warm-up does); the text
// rules alone on a synthetic utterance, and how their time grows with the number of words.
#include "platform/sphinx/PcmWavReader.h"
#include "speech/ProperNounList.h"
#include "platform/sphinx/SphinxRecognizer.h"
#include "platform/sphinx/SphinxWordTimes.h"
#include "speech/WrittenForm.h"

#include <sphinxbase/err.h>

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

// Festival dictations from the tests' data, one after another until sixty words are spoken.
std::vector<int16_t> sixtyWordRecording()
{
    const std::string dir = std::string(SAYLOFT_TEST_DATA_DIR) + "/written/";
    std::ifstream list(dir + "sentences.tsv");
    std::vector<int16_t> samples;
    std::size_t words = 0;
    for (std::string line; words < 60 && std::getline(list, line);) {
        const auto tab = line.find('\t');
        if (line.empty() || line[0] == '#' || tab == std::string::npos)
            continue;
        PcmWavReader reader;
        if (!reader.open(dir + line.substr(0, tab)))
            continue;
        for (std::vector<int16_t> chunk; reader.read(chunk, 16000);)
            samples.insert(samples.end(), chunk.begin(), chunk.end());
        std::istringstream sentence(line.substr(tab + 1, line.find('\t', tab + 1) - tab - 1));
        for (std::string word; sentence >> word;)
            ++words;
    }
    return samples;
}

void BM_WrittenFormOfADecodedSixtyWordDictation(benchmark::State& state)
{
    const auto model = SphinxModel::installed();
    const auto samples = sixtyWordRecording();
    if (model.missingPart() || samples.empty()) {
        state.SkipWithError("pocketsphinx-en-us or the recordings are missing");
        return;
    }
    const auto& names = ProperNounList::installed();
    err_set_logfp(nullptr);
    cmd_ln_t* config = cmd_ln_init(nullptr, ps_args(), TRUE, "-hmm", model.acousticModel.c_str(), "-lm",
        model.languageModel.c_str(), "-dict", model.dictionary.c_str(), "-logfn", "/dev/null", "-fwdflat", "no",
        static_cast<const char*>(nullptr));
    ps_decoder_t* decoder = ps_init(config);
    ps_start_utt(decoder);
    ps_process_raw(decoder, samples.data(), samples.size(), FALSE, TRUE);
    ps_end_utt(decoder);
    int32 score = 0;
    const std::string hypothesis = ps_get_hyp(decoder, &score);
    std::size_t timed = 0;
    for (auto _ : state) {
        const auto words = timedWords(decoder, hypothesis);
        timed = words.size();
        benchmark::DoNotOptimize(WrittenForm::compose(words, names));
    }
    state.counters["words"] = static_cast<double>(timed);
    ps_free(decoder);
    cmd_ln_free_r(config);
}
BENCHMARK(BM_WrittenFormOfADecodedSixtyWordDictation)->Unit(benchmark::kMicrosecond);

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
