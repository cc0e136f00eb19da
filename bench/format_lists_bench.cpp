// The list-layout rules of the Format level, family by family: a typical minute of speech, and
// how the time grows with the length of the text up to the 8 000-character limit.
#include "bench/BenchText.h"
#include "format/DestinationContrastComma.h"
#include "format/lists/LayoutLists.h"
#include "format/lists/OrdinalTopicList.h"
#include "format/common/SentenceSplitting.h"
#include "format/lists/SequenceLists.h"
#include "format/lists/TopicBreaks.h"
#include "text/Text.h"

#include <benchmark/benchmark.h>

#include <functional>
#include <string>

namespace {

using namespace sayloft;

// About sixty words of tidied text that sets off every family once.
const std::u16string typical =
    u"We shipped the release on time. Separately, send the draft to Anna not Ben. We need three things. "
    u"First, book the room. Second, send the invite. Third, order lunch. Then we celebrate. "
    u"The first thing is the budget. The second thing is the timeline. Lunch is at noon with Dr. Lee. "
    u"One, pack. Two, drive. These are easy. Finally, we rest.";

// The typical dictation repeated and cut at a word boundary near the given length.
std::u16string dictation(std::size_t characters)
{
    // The added space separates the copies, so "rest." and the next "We" stay two words.
    return benchtext::repeatedToLength(typical + u" ", characters);
}

using Family = std::function<std::u16string(const std::u16string&)>;

// The text arrives fully built, so neither repeating nor cutting it is timed. The chars counter
// gives the actual length, which can differ from the requested one because the cut falls at a word
// boundary.
void run(benchmark::State& state, const Family& family, const std::u16string& text)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(family(text));
    state.counters["chars"] = static_cast<double>(text.size());
}

std::u16string sentenceSplitting(const std::u16string& text)
{
    // This answer is not part of the returned string, so it needs its own DoNotOptimize or the
    // call could be dropped.
    benchmark::DoNotOptimize(DeterministicFormat::hasSentenceEndBeforeLastWord(text));
    // The typical text has first, second and third but no "fourth", so that word never occurs in
    // the input.
    const auto gap = DeterministicFormat::nextSentenceBreak(text, 0, false, u"fourth");
    // The result is reduced to a short string only to fit the Family signature.
    return gap ? std::u16string(u"gap") : std::u16string();
}

std::u16string topicBreaks(const std::u16string& text)
{
    FormatEdits edits;
    // The explicit break runs first and its output is the input of the final break, so the second
    // rule sees text the first may have changed. Both work with the same edits object.
    return DeterministicFormat::applyFinalTopicBreak(DeterministicFormat::applyExplicitTopicBreak(text, edits), edits);
}

std::u16string sequenceLists(const std::u16string& text)
{
    // A new edits object for each call gives every iteration the same starting state; its
    // construction is part of the measured time.
    FormatEdits edits;
    return DeterministicFormat::applySpokenSequenceLists(text, edits);
}

std::u16string ordinalTopicList(const std::u16string& text)
{
    FormatEdits edits;
    return DeterministicFormat::applyOrdinalTopicList(text, edits);
}

std::u16string destinationContrastComma(const std::u16string& text)
{
    FormatEdits edits;
    return DeterministicFormat::applyDestinationContrastComma(text, edits);
}

std::u16string layoutLists(const std::u16string& text)
{
    FormatEdits edits;
    return DeterministicFormat::layoutLists(text, false, edits);
}

void registerFamily(const char* name, const Family& family)
{
    // The lambda captures the family by value because it runs long after this function has
    // returned. The reference parameter is bound to a temporary std::function made from the plain
    // function in main, so capturing by reference would dangle.
    benchmark::RegisterBenchmark((std::string(name) + "/typical").c_str(),
        [family](benchmark::State& state) {
            state.counters["words"] = static_cast<double>(text::splitAtWhitespace(typical).size());
            run(state, family, typical);
        })
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark((std::string(name) + "/chars").c_str(),
        [family](benchmark::State& state) {
            run(state, family, dictation(static_cast<std::size_t>(state.range(0))));
            // The fit uses the requested length, not the slightly different length after the cut.
            // Against the linear model, eight times the text should take about eight times as
            // long; a poor fit points to faster growth.
            state.SetComplexityN(state.range(0));
        })
        ->Arg(1000)->Arg(2000)->Arg(4000)->Arg(8000)->Complexity(benchmark::oN)->Unit(benchmark::kMicrosecond);
}

} // namespace

// The families are registered at run time, which is why main is written out here instead of using
// BENCHMARK_MAIN. Registration has to come before RunSpecifiedBenchmarks, which runs only what is
// registered by then.
int main(int argc, char** argv)
{
    registerFamily("SentenceSplitting", sentenceSplitting);
    registerFamily("TopicBreaks", topicBreaks);
    registerFamily("SequenceLists", sequenceLists);
    registerFamily("OrdinalTopicList", ordinalTopicList);
    registerFamily("DestinationContrastComma", destinationContrastComma);
    registerFamily("LayoutLists", layoutLists);
    benchmark::Initialize(&argc, argv);
    // Initialize removes the flags it knows from argv, so whatever is left is a mistyped or
    // unknown option and ends the program with 1 before anything is measured.
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
