// The Format level's layout machinery per dictation: the filler-restart rules, the break
// planners, the renderer and the layout invariants, on a typical minute of speech and on the
// 8 000-character limit, and how each grows with the length of the text.
#include "bench/BenchText.h"
#include "format/breaks/BreakPlanners.h"
#include "format/breaks/BreakRenderer.h"
#include "format/FillerRestartRules.h"
#include "format/LayoutInvariants.h"
#include "format/breaks/TopicShiftPlanner.h"
#include "text/Text.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

using namespace sayloft;
using namespace sayloft::DeterministicFormat;

// Tidied dictation with restarts, parenthetical fillers, a topic opener, a quoted literal and a
// web address, cut at a word boundary near the given length.
std::u16string dictation(std::size_t characters)
{
    static const std::u16string sentences =
        u"We met in the, in the garden after lunch and talked about the launch. "
        u"It was, you know, pretty good overall and the team liked it. "
        u"Send the, you know, the report to Anna before Friday. "
        u"She said \u201Cwe are fine. Ship it.\u201D and left early. "
        u"By the way, the notes are at https://example.com/notes?id=7 for everyone. "
        u"We should, I mean, leave time for questions at the end of the review. ";
    return benchtext::repeatedToLength(sentences, characters);
}

// About sixty words.
std::u16string typicalDictation()
{
    return u"We met in the, in the garden after lunch and talked about the launch. It was, you know, pretty good "
           u"overall. Send the, you know, the report to Anna before Friday. What is the plan? We ship the new build "
           u"on Monday. Who owns it? Anna owns the whole release now. When is the review? The review is on Friday "
           u"afternoon.";
}

std::u16string textFor(const benchmark::State& state)
{
    return state.range(0) == 0 ? typicalDictation() : dictation(static_cast<std::size_t>(state.range(0)));
}

void setLength(benchmark::State& state, const std::u16string& text)
{
    state.counters["words"] = static_cast<double>(text::splitAtWhitespace(text).size());
}

void BM_FillerRestartRules(benchmark::State& state)
{
    const std::u16string text = textFor(state);
    for (auto _ : state) {
        FormatEdits edits;
        std::u16string result = applyRepeatedOpenPhrase(text, edits);
        result = applyFillerRestart(result, edits);
        benchmark::DoNotOptimize(applyParentheticalFiller(result, edits));
    }
    setLength(state, text);
}

void BM_BreakPlanners(benchmark::State& state)
{
    const std::u16string text = textFor(state);
    for (auto _ : state) {
        std::optional<BreakPlan> plan = planBreaks(text, false);
        if (!plan)
            plan = planTopicBreaks(text, false);
        benchmark::DoNotOptimize(plan);
    }
    setLength(state, text);
}

void BM_TopicShiftPlanner(benchmark::State& state)
{
    const std::u16string text = textFor(state);
    for (auto _ : state)
        benchmark::DoNotOptimize(planTopicBreaks(text, false));
    setLength(state, text);
}

void BM_RenderBreaksAndInvariants(benchmark::State& state)
{
    const std::u16string text = textFor(state);
    std::optional<BreakPlan> plan = planBreaks(text, false);
    if (!plan)
        plan = planTopicBreaks(text, false);
    for (auto _ : state) {
        const RenderedBreaks rendered = renderBreaks(plan->paragraphBreaks, plan->lineBreaks, text);
        benchmark::DoNotOptimize(layoutInvariantFailure(text, rendered.text));
    }
    setLength(state, text);
}

// 0 is the typical sixty-word dictation; the others are lengths in characters.
#define LAYOUT_BENCHMARK(name)                                                                    \
    BENCHMARK(name)->Arg(0)->Arg(1000)->Arg(2000)->Arg(4000)->Arg(6000)->Arg(8000)->Unit(benchmark::kMicrosecond)

LAYOUT_BENCHMARK(BM_FillerRestartRules);
LAYOUT_BENCHMARK(BM_BreakPlanners);
LAYOUT_BENCHMARK(BM_TopicShiftPlanner);
LAYOUT_BENCHMARK(BM_RenderBreaksAndInvariants);

} // namespace

BENCHMARK_MAIN();
