// Numbers in written form on spoken sentences: festival recordings of the accuracy lab's Numbers
// phrases and everyday sentences with numbers (tests/data/numbers) decoded by the real
// recogniser, scored with the lab's word error rate against the sentence as a writer types it.
// Before: the recogniser's words as heard (the written form's marks and capitals do not count in
// that rate); after: the written form with its numbers. Printed per sentence, then the cost of
// the written form on these dictations.
#include "pipeline/TranscriptCleanup.h"
#include "platform/base/Utf16.h"
#include "platform/sphinx/SphinxRecognizer.h"
#include "speech/ProperNounList.h"
#include "speech/WrittenForm.h"
#include "text/Text.h"
#include "text/WordErrorRate.h"

#include <benchmark/benchmark.h>

#include <QString>

#include <cstdio>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

namespace {

using namespace sayloft;

// Keeps the decoded words and writes them as heard.
class KeptWords final : public WrittenFormWriter {
public:
    // Nothing needs loading, because write() only joins strings.
    void prepare() const override { }
    std::string write(const std::vector<WordSegment>& words) const override
    {
        // The lock and the mutable members let this const override store the words while last()
        // may be called from another thread.
        std::lock_guard lock(mutex_);
        // Each call replaces the words of the one before, so last() has to be read before the next
        // recording is decoded.
        last_ = words;
        std::string heard;
        for (const auto& word : words)
            heard += (heard.empty() ? "" : " ") + word.word;
        return heard;
    }
    std::vector<WordSegment> last() const
    {
        std::lock_guard lock(mutex_);
        return last_;
    }

private:
    mutable std::mutex mutex_;
    mutable std::vector<WordSegment> last_;
};

struct Dictation {
    std::string file;
    std::string reference; // as a writer types it
    std::vector<WordSegment> words;
};

// Rows are split at their first two tabs: recording name, a middle field that is skipped, and the
// reference. The result is empty when a part of the model is missing, and a recording that fails
// to decode is left out of the scores.
std::vector<Dictation> decodedDictations()
{
    const std::string dir = std::string(SAYLOFT_TEST_DATA_DIR) + "/numbers/";
    std::ifstream list(dir + "sentences.tsv");
    std::vector<Dictation> out;
    if (SphinxModel::installed().missingPart())
        return out;
    // Shared with the recognizer, so the segments it hands to write() can be fetched here after
    // each decode.
    auto writer = std::make_shared<KeptWords>();
    SphinxRecognizer recognizer(SphinxModel::installed(), writer);
    CancelToken token;
    for (std::string line; std::getline(list, line);) {
        if (line.empty() || line[0] == '#')
            continue;
        const auto tab = line.find('\t');
        // Without a first tab, tab + 1 wraps round to 0 and this search starts at the beginning of
        // the line; the check below then rejects the row.
        const auto second = line.find('\t', tab + 1);
        if (tab == std::string::npos || second == std::string::npos)
            continue;
        const auto decoded = recognizer.decodeFile(dir + line.substr(0, tab), token);
        if (decoded.status != FileDecodeStatus::decoded) {
            std::fprintf(stderr, "%s: not decoded (%s)\n", line.substr(0, tab).c_str(), decoded.detail.c_str());
            continue;
        }
        out.push_back({ line.substr(0, tab), line.substr(second + 1), writer->last() });
    }
    return out;
}

const std::vector<Dictation>& dictations()
{
    // Decoding happens once, on the first call. main() makes that call through printTable(), so
    // the benchmark finds the words ready.
    static const std::vector<Dictation> all = decodedDictations();
    return all;
}

// Joins the words just as KeptWords::write does, here from the kept segments.
std::string heard(const std::vector<WordSegment>& words)
{
    std::string text;
    for (const auto& word : words)
        text += (text.empty() ? "" : " ") + word.word;
    return text;
}

std::string tidy(const std::string& text)
{
    return TranscriptCleanup::clean(QString::fromStdString(text), CleanupLevel::light, true, true).text.toStdString();
}

struct Score {
    int errors = 0;
    int words = 0;
};

Score score(const std::string& reference, const std::string& hypothesis)
{
    const auto result = WER::compute(text::fromUtf8(reference), text::fromUtf8(hypothesis));
    // Insertions count as errors but not as reference words, so a rate can pass 100 percent.
    return { result.substitutions + result.deletions + result.insertions, result.referenceWords };
}

// 3 errors in 12 words give 25.0; an empty reference gives 0 instead of a division by zero.
double percent(const Score& s)
{
    return s.words > 0 ? 100.0 * s.errors / s.words : 0.0;
}

void printTable()
{
    const auto& names = ProperNounList::installed();
    // Totals add up errors and words, so long sentences weigh more: 1 error in 4 words and 0 in 16
    // make 5%, not the 12.5% mean of the two rates.
    Score totalBefore, totalAfter, tidyBefore, tidyAfter;
    std::printf("%-24s %8s %8s %10s %10s\n", "dictation", "before", "after", "tidy-bef", "tidy-aft");
    for (const auto& dictation : dictations()) {
        const auto before = heard(dictation.words);
        const auto after = WrittenForm::compose(dictation.words, names);
        const auto tidiedBefore = tidy(before);
        const auto tidiedAfter = tidy(after);
        const Score b = score(dictation.reference, before);
        const Score a = score(dictation.reference, after);
        const Score tb = score(dictation.reference, tidiedBefore);
        const Score ta = score(dictation.reference, tidiedAfter);
        // The pairs hold pointers because the loop copies each pair, and the sums must reach the
        // totals declared above.
        for (auto [total, s] : { std::pair{ &totalBefore, b }, { &totalAfter, a }, { &tidyBefore, tb }, { &tidyAfter, ta } }) {
            total->errors += s.errors;
            total->words += s.words;
        }
        std::printf("%-24s %7.1f%% %7.1f%% %9.1f%% %9.1f%%\n  reference: %s\n  heard:     %s\n  written:   %s\n  tidy:      %s\n",
            dictation.file.c_str(), percent(b), percent(a), percent(tb), percent(ta), dictation.reference.c_str(),
            before.c_str(), after.c_str(), tidiedAfter.c_str());
    }
    std::printf("%-24s %7.1f%% %7.1f%% %9.1f%% %9.1f%%  (%d reference words)\n", "all", percent(totalBefore),
        percent(totalAfter), percent(tidyBefore), percent(tidyAfter), totalAfter.words);
}

// The written form of every decoded dictation, numbers included.
void BM_WrittenFormOfTheNumberDictations(benchmark::State& state)
{
    const auto& names = ProperNounList::installed();
    if (dictations().empty()) {
        state.SkipWithError("pocketsphinx-en-us or the recordings are missing");
        return;
    }
    // One iteration composes the whole set, so the reported time is for all dictations together.
    for (auto _ : state)
        for (const auto& dictation : dictations())
            benchmark::DoNotOptimize(WrittenForm::compose(dictation.words, names));
    state.counters["dictations"] = static_cast<double>(dictations().size());
}
BENCHMARK(BM_WrittenFormOfTheNumberDictations)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    // The table comes before the benchmark options are read, so it is printed whatever filter is
    // given, and the slow decoding stays outside the timing.
    printTable();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
