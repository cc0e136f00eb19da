// Cost of sentence repair and spoken punctuation on dictation-sized and 8 000-token arrays,
// including inputs shaped to make a careless look-ahead or look-back rescan the whole list.
#include "rules/repair/SentenceRepair.h"
#include "rules/punctuation/SpokenPunctuation.h"
#include "text/Text.h"

#include <benchmark/benchmark.h>

#include <string>
#include <string_view>

namespace {

using namespace sayloft;

constexpr std::size_t longInput = 8000;

// Whole copies of the sentence until the list holds at least count tokens.
Tokens repeatedTo(std::string_view sentence, std::size_t count)
{
    const Tokens piece = text::splitAtSpacesAndTabs(text::fromUtf8(sentence));
    Tokens tokens;
    while (tokens.size() < count)
        tokens.insert(tokens.end(), piece.begin(), piece.end());
    return tokens;
}

// A punctuated dictation that reaches every repair.
constexpr std::string_view punctuated
    = "If you get a chance. Send me the file. I was thinking... Maybe we should wait. Send it to the. "
      "Office manager. I'll call you. When I get home. I live at 1234. Oak Street, Denver. About the budget. "
      "We need more money. I like fruit. Especially apples. Visit example. com. Call me tomorrow. You know, "
      "at lunch. Let's take the train. Instead of the bus. ";

// PocketSphinx output: lower case, no punctuation, spoken marks still words.
constexpr std::string_view unpunctuated
    = "so i was thinking we could meet at the office on monday and if you get a chance send me the file "
      "period new line thanks for the help with the budget comma see you then ";

void runRepair(benchmark::State& state, std::string_view sentence)
{
    const Tokens tokens = repeatedTo(sentence, static_cast<std::size_t>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(SentenceRepair::repairSentenceBoundaries(tokens));
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(tokens.size()));
}

void BM_BoundaryPassPunctuated(benchmark::State& state)
{
    runRepair(state, punctuated);
}
BENCHMARK(BM_BoundaryPassPunctuated)->Arg(60)->Arg(longInput)->Unit(benchmark::kMillisecond);

void BM_BoundaryPassUnpunctuated(benchmark::State& state)
{
    runRepair(state, unpunctuated);
}
BENCHMARK(BM_BoundaryPassUnpunctuated)->Arg(60)->Arg(longInput)->Unit(benchmark::kMillisecond);

// Abbreviation periods before "if" with no real sentence end after them.
void BM_BoundaryPassAbbreviationsBeforeIf(benchmark::State& state)
{
    runRepair(state, "Dr. if ");
}
BENCHMARK(BM_BoundaryPassAbbreviationsBeforeIf)->Arg(longInput)->Unit(benchmark::kMillisecond);

// One conditional sentence of 8 000 words full of commands: the command test looks back.
void BM_BoundaryPassLongConditional(benchmark::State& state)
{
    Tokens tokens = {u"Wait.", u"When"};
    const Tokens body = repeatedTo("the file send it ", static_cast<std::size_t>(state.range(0)));
    tokens.insert(tokens.end(), body.begin(), body.end());
    tokens.back() += u'.';
    for (auto _ : state)
        benchmark::DoNotOptimize(SentenceRepair::repairSentenceBoundaries(tokens));
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(tokens.size()));
}
BENCHMARK(BM_BoundaryPassLongConditional)->Arg(longInput)->Unit(benchmark::kMillisecond);

// Phrases followed by a capitalised tail, which looks like a sign-off all the way to the end.
void BM_BoundaryPassCapitalisedTail(benchmark::State& state)
{
    runRepair(state, "Anna Bob Carl. From Dora Eve. ");
}
BENCHMARK(BM_BoundaryPassCapitalisedTail)->Arg(longInput)->Unit(benchmark::kMillisecond);

// A comma after every word and no sentence end: the topic-lead start test looks back.
void BM_BoundaryPassCommaRun(benchmark::State& state)
{
    runRepair(state, "hi, about, ");
}
BENCHMARK(BM_BoundaryPassCommaRun)->Arg(longInput)->Unit(benchmark::kMillisecond);

// One 8 000-word sentence ending in "of.": the trailing-of idiom patterns read all of it.
void BM_DanglingOfLongSentence(benchmark::State& state)
{
    Tokens tokens = repeatedTo("that i can have a lot of things that we could really ", static_cast<std::size_t>(state.range(0)));
    tokens.push_back(u"of.");
    for (auto _ : state)
        benchmark::DoNotOptimize(SentenceRepair::dropFinalPeriodAfterDanglingWord(tokens));
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(tokens.size()));
}
BENCHMARK(BM_DanglingOfLongSentence)->Arg(longInput)->Unit(benchmark::kMillisecond);

void BM_SpokenPunctuation(benchmark::State& state)
{
    const Tokens tokens = repeatedTo(unpunctuated, static_cast<std::size_t>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(SpokenPunctuation::apply(tokens));
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(tokens.size()));
}
BENCHMARK(BM_SpokenPunctuation)->Arg(60)->Arg(longInput)->Unit(benchmark::kMillisecond);

// Many breaks then many spoken marks: each mark goes to the same word behind the breaks.
void BM_SpokenPunctuationMarksAfterBreaks(benchmark::State& state)
{
    Tokens tokens = {u"hello"};
    const std::size_t half = static_cast<std::size_t>(state.range(0)) / 2;
    tokens.insert(tokens.end(), half, DeterministicFormat::lineBreakToken);
    tokens.insert(tokens.end(), half, u"period");
    for (auto _ : state)
        benchmark::DoNotOptimize(SpokenPunctuation::apply(tokens));
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(tokens.size()));
}
BENCHMARK(BM_SpokenPunctuationMarksAfterBreaks)->Arg(longInput)->Unit(benchmark::kMillisecond);

} // namespace
