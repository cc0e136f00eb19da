// Filler remover on its worst inputs: 8 000-character texts holding the most filler cues the
// remover accepts (80), conjunction runs (which are not counted as cues), long words that the
// patterns must scan, and a text just over the cue limit.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "rules/fillers/SpokenFillers.h"
#include "text/Text.h"

namespace {

using namespace sayloft;

std::size_t cueCount(const std::u16string& text)
{
    return SpokenFillers::fillerCueCount(text, 1000);
}

// Adds the sentences in turn while the text holds at most `cues` filler cues (and fits), then
// pads with filler-free words to exactly 8 000 characters.
std::u16string cueDenseText(const std::vector<std::string>& sentences, std::size_t cues)
{
    std::u16string text;
    for (std::size_t i = 0; text.size() < 7900; ++i) {
        const std::u16string next = text + text::fromUtf8(sentences[i % sentences.size()]) + u" ";
        if (cueCount(next) > cues)
            break;
        text = next;
    }
    const std::u16string padding = u"the team moved three large boxes of red apples to the office ";
    while (text.size() + padding.size() <= 8000)
        text += padding;
    text.resize(8000, u' ');
    return text;
}

const std::vector<std::string> fillerSentences{
    "The thing, like, is broken.",
    "It was great, you know.",
    "Like, you know, we should go.",
    "I went to the, you know, the store.",
    "So, you know, is he coming?",
    "The problem is, like, we don't know.",
    "Monday, like, no wait, Tuesday.",
    "It looks, like, huge.",
    "My friend, like, she's funny, you know, like.",
    "We need to, like, we need to fix it.",
};

void runRemover(benchmark::State& state, const std::u16string& text)
{
    for (auto _ : state) {
        FormatEdits edits;
        benchmark::DoNotOptimize(SpokenFillers::remove(text, true, edits));
    }
    state.SetLabel(std::to_string(text::graphemeCount(text)) + " characters, " + std::to_string(cueCount(text)) + " cues");
}

void BM_CueDenseFillers(benchmark::State& state)
{
    runRemover(state, cueDenseText(fillerSentences, SpokenFillers::maximumCues));
}

void BM_OverTheCueLimit(benchmark::State& state)
{
    runRemover(state, cueDenseText(fillerSentences, SpokenFillers::maximumCues + 1));
}

// Conjunction runs carry no cue, so the cue limit does not bound them: one every 13 characters.
void BM_ConjunctionRuns(benchmark::State& state)
{
    std::u16string text;
    while (text.size() < 7990)
        text += u"but like, We ";
    text.resize(8000, u' ');
    runRemover(state, text);
}

// One word of 8 000 characters before a filler: the patterns that start with a word scan it.
void BM_OneLongWord(benchmark::State& state)
{
    std::u16string text(7980, u'a');
    text += u", like, is broken, you know.";
    text.resize(8000, u'.');
    runRemover(state, text);
}

// Runs of punctuation and white space that every filler pattern may start at.
void BM_PunctuationRuns(benchmark::State& state)
{
    std::u16string text;
    while (text.size() < 7970)
        text += u", , . .\n\n! ? ";
    text += u"The thing, like, is broken";
    text.resize(8000, u' ');
    runRemover(state, text);
}

void BM_NewlineRun(benchmark::State& state)
{
    std::u16string text = u"The thing, like, is broken";
    text.resize(8000, u'\n');
    runRemover(state, text);
}

// An ordinary long dictation with no filler at all.
void BM_NoFillers(benchmark::State& state)
{
    runRemover(state, cueDenseText({"We should meet on Monday at the office, then go home."}, 0));
}

BENCHMARK(BM_CueDenseFillers)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OverTheCueLimit)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ConjunctionRuns)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OneLongWord)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PunctuationRuns)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NewlineRun)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NoFillers)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
