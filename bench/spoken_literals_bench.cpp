// Cost of the spoken-literal step and the clock times on dictation-sized token arrays.
#include "rules/literals/ScaleWords.h"
#include "rules/literals/SpokenDates.h"
#include "rules/literals/SpokenEmail.h"
#include "rules/literals/SpokenLiterals.h"
#include "rules/literals/SpokenTimes.h"
#include "rules/literals/SpokenZipPhone.h"
#include "rules/literals/StateZip.h"
#include "text/Text.h"

#include <benchmark/benchmark.h>

#include <string_view>

namespace {

using namespace sayloft;

// Punctuation stays attached to its word, so "Springfield," is one token, comma included.
Tokens tokensOf(std::string_view utf8)
{
    return text::splitAtSpacesAndTabs(text::fromUtf8(utf8));
}

// A dictation with one literal of every kind, and a plain one of the same length.
const char* const withLiterals =
    "hi Sam, please send the forms to sam underscore lee at example dot com by june fifth. "
    "The office is in Springfield, Illinois, 62701 and the zip code nine oh two one oh is wrong. "
    "Call me at five five five one two three four five six seven, I was born 0514 1990. "
    "We expect a few 100 people and 1000s of fans on 2024 dash 5 dash 10. "
    "Let's meet at five thirty or at 530 on Monday for coffee.";
const char* const plain =
    "hi Sam, please send the forms to the office when you have a moment this week, thanks. "
    "The office is open until late and the team is happy to help with anything you need there. "
    "Tell me what works for you and I will make sure that everything is ready before you arrive. "
    "We expect many people and lots of fans on the day, so come early and bring a friend. "
    "Let's meet later or tomorrow after lunch for a coffee.";

// The space after each copy keeps the last word of one copy and the first of the next apart;
// without it "coffee." and "hi" would become one token.
Tokens repeated(const char* sentence, int times)
{
    std::string text;
    for (int k = 0; k < times; ++k) {
        text += sentence;
        text += ' ';
    }
    return tokensOf(text);
}

// Two arrays used in turn, so the protected-span memo misses as it does in a real pass.
void convertAlternating(benchmark::State& state, const char* sentence)
{
    const int times = static_cast<int>(state.range(0));
    Tokens first = repeated(sentence, times);
    Tokens second = first;
    // The extra token makes the arrays differ in content as well as in address, so a result
    // remembered for one cannot fit the other.
    second.push_back(u"ok");
    bool flip = false;
    for (auto _ : state) {
        benchmark::DoNotOptimize(DeterministicFormat::convertSpokenLiterals(flip ? first : second));
        flip = !flip;
    }
    // Counts the first array's tokens for every iteration, although the second holds one more; on
    // these sizes the difference hardly moves the rate.
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(first.size()));
}

// The two benchmarks share one driver and differ only in their text, so comparing them shows what
// the literals add to the cost of scanning ordinary words.
void BM_ConvertSpokenLiterals(benchmark::State& state) { convertAlternating(state, withLiterals); }
void BM_ConvertSpokenLiteralsPlain(benchmark::State& state) { convertAlternating(state, plain); }
// The argument is the number of copies of the text. If cost grows linearly, items per second stay
// about level from 1 to 100; quadratic growth would cut them roughly tenfold at each step.
BENCHMARK(BM_ConvertSpokenLiterals)->Arg(1)->Arg(10)->Arg(100);
BENCHMARK(BM_ConvertSpokenLiteralsPlain)->Arg(1)->Arg(10)->Arg(100);

void BM_FormatSpokenTimes(benchmark::State& state)
{
    const Tokens tokens = repeated(withLiterals, static_cast<int>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(formatSpokenTimes(tokens));
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(tokens.size()));
}
BENCHMARK(BM_FormatSpokenTimes)->Arg(1)->Arg(10)->Arg(100);

// Each converter tried at every position of the dictation, as the driver would.
template <typename Convert>
void everyPosition(benchmark::State& state, Convert convert)
{
    const Tokens tokens = tokensOf(withLiterals);
    const Tokens output = tokensOf("please call me at the zip code");
    for (auto _ : state) {
        // Moves on by one token even after a match, so every start is tried, including those
        // inside a literal, and the work per iteration stays the same.
        for (std::size_t at = 0; at < tokens.size(); ++at)
            benchmark::DoNotOptimize(convert(tokens, at, output));
    }
    // An item here is one position tried, not one conversion made.
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(tokens.size()));
}

void BM_DateConverters(benchmark::State& state)
{
    everyPosition(state, [](const Tokens& t, std::size_t at, const Tokens& out) {
        using namespace DeterministicFormat;
        // The chain stops at the first converter that matches, so a position where none does pays
        // for all four. The pointer to the last output token is valid because `output` is not
        // empty and outlives the loop.
        return convertSpokenISODate(t, at).has_value() || convertMonthOrdinal(t, at, &out.back()).has_value()
            || convertOrdinalOfMonth(t, at, &out.back()).has_value() || convertBirthDate(t, at, &out.back()).has_value();
    });
}
void BM_ZipAndPhoneConverters(benchmark::State& state)
{
    everyPosition(state, [](const Tokens& t, std::size_t at, const Tokens& out) {
        using namespace DeterministicFormat;
        // This copy of the last two tokens is made at every position, so its cost is part of the
        // measured time.
        const Tokens context(out.end() - 2, out.end());
        // The phone converter runs only where the zip converter found nothing, and it gets the
        // whole output instead of the two-token context.
        return convertSpokenZipCode(t, at, context).has_value() || convertSpokenPhoneNumber(t, at, out).has_value();
    });
}
void BM_StateAndZipConverter(benchmark::State& state)
{
    everyPosition(state, [](const Tokens& t, std::size_t at, const Tokens&) {
        return DeterministicFormat::convertStateAndZip(t, at).has_value();
    });
}
void BM_EmailConverter(benchmark::State& state)
{
    everyPosition(state, [](const Tokens& t, std::size_t at, const Tokens&) {
        return DeterministicFormat::convertSpokenEmail(t, at).has_value();
    });
}
void BM_ScaleConverter(benchmark::State& state)
{
    everyPosition(state, [](const Tokens& t, std::size_t at, const Tokens& out) {
        return DeterministicFormat::convertVagueScale(t, at, out).has_value();
    });
}
// These take no argument, since everyPosition always works on a single copy of the dictation and
// does not read a range.
BENCHMARK(BM_DateConverters);
BENCHMARK(BM_ZipAndPhoneConverters);
BENCHMARK(BM_StateAndZipConverter);
BENCHMARK(BM_EmailConverter);
BENCHMARK(BM_ScaleConverter);

} // namespace

BENCHMARK_MAIN();
