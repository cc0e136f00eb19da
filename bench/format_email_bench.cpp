// The Format level's e-mail steps per dictation: the e-mail command rules and the e-mail layout,
// on a typical 120-word e-mail and on e-mails up to the 8 000-character limit, and how each grows
// with the length of the text.
#include "bench/BenchText.h"
#include "format/email/EmailCommands.h"
#include "format/email/EmailLayout.h"
#include "text/Text.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

using namespace sayloft;
using namespace sayloft::DeterministicFormat;

// About 120 words: a subject command, a greeting, a conditional instruction, an address, a
// closing run and a signature.
std::u16string typicalEmail()
{
    return u"Email Sarah subject the launch plan. Hi Sarah, thanks for sending the draft over yesterday. I read "
           u"through it last night and it looks good to me. The numbers for March are in the shared folder at "
           u"https://example.com/q1?id=7 and match what finance sent. I have two small questions about the payment "
           u"terms, which I will send separately. If you can get it signed by Friday send it back to me and I will "
           u"forward it to legal. The launch meeting moves to Thursday at ten, and Anna will book the big room for "
           u"everyone. Please bring the printed slides, the budget sheet and the new timeline. Let me know if anything "
           u"changes before then, or call me. Thanks again, talk soon. John";
}

// A greeting, a body repeated to the length, and a closing run with a signature.
std::u16string emailOfLength(std::size_t characters)
{
    static const std::u16string sentences =
        u"the numbers for March are in the shared folder at https://example.com/q1?id=7 and look fine. "
        u"If you can get it signed by Friday send it back to me. Anna will book the room for everyone. "
        u"We said \u201Cship it on Monday\u201D and we meant it. ";
    const std::u16string closing = u" Thanks again, talk soon. John";
    const std::size_t bodyLength = characters > 40 ? characters - 40 : characters;
    return u"Hi Sarah, " + benchtext::repeatedToLength(sentences, bodyLength) + closing;
}

std::u16string textFor(const benchmark::State& state)
{
    return state.range(0) == 0 ? typicalEmail() : emailOfLength(static_cast<std::size_t>(state.range(0)));
}

void setLength(benchmark::State& state, const std::u16string& text)
{
    state.counters["words"] = static_cast<double>(text::splitAtWhitespace(text).size());
    state.counters["chars"] = static_cast<double>(text.size());
}

void BM_EmailCommands(benchmark::State& state)
{
    const std::u16string text = textFor(state);
    for (auto _ : state) {
        FormatEdits edits;
        benchmark::DoNotOptimize(applyEmailCommands(text, edits));
    }
    setLength(state, text);
}

void BM_LayoutEmail(benchmark::State& state)
{
    FormatEdits commandEdits;
    const std::u16string text = applyEmailCommands(textFor(state), commandEdits);
    for (auto _ : state) {
        FormatEdits edits;
        benchmark::DoNotOptimize(layoutEmail(text, edits));
    }
    setLength(state, text);
}

// 0 is the typical 120-word e-mail; the others are lengths in characters.
#define EMAIL_BENCHMARK(name)                                                                     \
    BENCHMARK(name)->Arg(0)->Arg(1000)->Arg(2000)->Arg(4000)->Arg(6000)->Arg(8000)->Unit(benchmark::kMicrosecond)

EMAIL_BENCHMARK(BM_EmailCommands);
EMAIL_BENCHMARK(BM_LayoutEmail);

} // namespace

BENCHMARK_MAIN();
