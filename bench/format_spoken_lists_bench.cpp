// The lettered, number and semicolon list rules of the Format level: a sixty-word dictation each
// rule lays out, and how the time grows from 1 000 to 8 000 characters, both for that list
// followed by prose and for the dictation repeated (every later marker must be read and refused).
#include "bench/BenchText.h"
#include "format/lists/AnnouncedLists.h"
#include "format/lists/SpokenNumberList.h"
#include "format/lists/SpokenSemicolonList.h"
#include "text/Text.h"

#include <benchmark/benchmark.h>

#include <functional>
#include <string>

namespace {

using namespace sayloft;

using Rule = std::function<std::u16string(std::u16string_view, FormatEdits&)>;

// About sixty words of tidied text per rule, each laid out by it.
const std::u16string lettered =
    u"For the party on Saturday I need three things: A, balloons in red and blue from the shop on the corner, "
    u"B, candles for the big chocolate cake that Anna is baking, and C, a card that everyone in the office can sign "
    u"before lunch. That's everything for now. These can all wait until Friday.";
// The second item is worded as a question without a question mark, and all three markers sit
// inside one long sentence.
const std::u16string numbered =
    u"Okay here's my shopping list for the weekend, number one, buy milk and eggs and some fresh bread, number two, "
    u"can we book the room for Saturday evening, and number three, pick up the dry cleaning from the place near "
    u"the station. Then I'm done for today and we can talk about the trip tomorrow.";
// The marks are still spoken words here: one "colon" opens the list and two "semicolon" words
// separate its three items.
const std::u16string semicolons =
    u"Three things to sort out before the trip colon buy milk and bread for the weekend semicolon call the bank about "
    u"the loan and the new card semicolon and pay the rent before Friday. Then we can finally relax and pack the car "
    u"for the long drive north with the kids.";

// The leading space joins each copy to the text before it. The prose has no list marker, but its
// commas and the period in "Mr." still have to be read.
const std::u16string prose =
    u" We walked to the park with Mr. Lee and talked about the weather, the garden and the plans for next year. "
    u"Those were good days.";

std::u16string listThenProse(const std::u16string& list, std::size_t characters)
{
    // The list stays whole only when the requested length exceeds it, which holds for the
    // registered lengths of 1000 and 8000.
    std::u16string text = list;
    while (text.size() < characters)
        text += prose;
    // The loop leaves at least the requested number of characters, and the search goes backwards
    // from that index to the nearest space. For "abc def gh" and 8, the space at index 7 is found
    // and "abc def" remains. Without any space the text is cut at the exact length, even inside a
    // word. The result is never longer than requested.
    const std::size_t cut = text.rfind(u' ', characters);
    text.resize(cut == std::u16string::npos ? characters : cut);
    return text;
}

void run(benchmark::State& state, const Rule& rule, const std::u16string& text)
{
    for (auto _ : state) {
        // The rule takes the edits by reference, so one object shared by all iterations would
        // carry entries from one run into the next.
        FormatEdits edits;
        benchmark::DoNotOptimize(rule(text, edits));
    }
    state.counters["chars"] = static_cast<double>(text.size());
}

void registerRule(const char* name, const Rule& rule, const std::u16string& dictation)
{
    // Both captures are copies, since the lambda runs only after registerRule has returned and the
    // rule parameter refers to a temporary built from a function name in main.
    benchmark::RegisterBenchmark((std::string(name) + "/typical").c_str(),
        [rule, dictation](benchmark::State& state) {
            state.counters["words"] = static_cast<double>(text::splitAtWhitespace(dictation).size());
            run(state, rule, dictation);
        })
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark((std::string(name) + "/listThenProse").c_str(),
        [rule, dictation](benchmark::State& state) {
            run(state, rule, listThenProse(dictation, static_cast<std::size_t>(state.range(0))));
            // With only two lengths, the comparison is simple: a linear rule takes about eight
            // times as long at 8000 as at 1000, while a rule that rescans the rest of the text at
            // each step heads towards sixty-four times.
            state.SetComplexityN(state.range(0));
        })
        ->Arg(1000)->Arg(8000)->Complexity(benchmark::oN)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark((std::string(name) + "/repeated").c_str(),
        [rule, dictation](benchmark::State& state) {
            // Here every copy brings its own markers, so their number grows with the length,
            // whereas listThenProse keeps it fixed. Comparing the two separates the cost of
            // markers from the cost of plain text.
            run(state, rule, benchtext::repeatedToLength(dictation + u" ", static_cast<std::size_t>(state.range(0))));
            state.SetComplexityN(state.range(0));
        })
        ->Arg(1000)->Arg(8000)->Complexity(benchmark::oN)->Unit(benchmark::kMicrosecond);
}

} // namespace

int main(int argc, char** argv)
{
    // Each rule is paired with the text written for it; with another rule's text the benchmark
    // would still run, but would no longer time the layout of a list.
    registerRule("AnnouncedLists", DeterministicFormat::applyAnnouncedLists, lettered);
    registerRule("SpokenNumberList", DeterministicFormat::applySpokenNumberList, numbered);
    registerRule("SpokenSemicolonList", DeterministicFormat::applySpokenSemicolonList, semicolons);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
