// Runs a libFuzzer target without libFuzzer, for CI: every file of a seed corpus, then
// deterministic mutations of them until an iteration count or a time bound is reached.
//   <target> CORPUS_FOLDER [--dict FILE] [--seconds S] [--iterations N] [--seed N]
//            [--max-len BYTES] [--timeout S]
// Defaults: 5 s or 1,000,000 mutations, whichever ends first; seed 1; inputs cut at 1024 bytes;
// one input running 30 s is a finding (a hang). The mutations stay the same for a seed, so a
// finding comes back with the same --seed, as long as the time bound reaches that far.
// Exits 0 when every input passed, 1 on a finding (the failing input is printed and saved),
// 2 on bad arguments or an unreadable or empty corpus.
#include "FindingReport.h"
#include "Mutator.h"
#include "TokenDictionary.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size);

namespace {

using namespace sayloft::fuzz;

struct Options {
    std::string corpus;
    std::string dictionary;
    double seconds = 5;
    uint64_t iterations = 1'000'000;
    uint64_t seed = 1;
    std::size_t maxLength = 1024;
    unsigned timeout = 30;
};

struct CorpusFile {
    std::string name;
    Bytes bytes;
};

int usage(const char* message)
{
    std::fprintf(stderr, "%s\nusage: <target> CORPUS_FOLDER [--dict FILE] [--seconds S] [--iterations N] "
                         "[--seed N] [--max-len BYTES] [--timeout S]\n",
        message);
    return 2;
}

template <typename Number>
bool parse(std::string_view text, Number& value)
{
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size();
}

bool parseOptions(int argc, char** argv, Options& options)
{
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (!argument.starts_with("--")) {
            if (!options.corpus.empty())
                return false;
            options.corpus = argument;
            continue;
        }
        if (i + 1 >= argc)
            return false;
        const std::string_view value = argv[++i];
        bool ok = true;
        if (argument == "--dict")
            options.dictionary = value;
        else if (argument == "--seconds")
            ok = parse(value, options.seconds) && options.seconds >= 0;
        else if (argument == "--iterations")
            ok = parse(value, options.iterations);
        else if (argument == "--seed")
            ok = parse(value, options.seed);
        else if (argument == "--max-len")
            ok = parse(value, options.maxLength) && options.maxLength > 0;
        else if (argument == "--timeout")
            ok = parse(value, options.timeout);
        else
            ok = false;
        if (!ok)
            return false;
    }
    return !options.corpus.empty();
}

// Every regular file of the folder, by name, so runs are the same everywhere.
std::vector<CorpusFile> readCorpus(const std::string& folder, std::string& error)
{
    std::vector<CorpusFile> files;
    std::error_code code;
    for (const auto& entry : std::filesystem::directory_iterator(folder, code)) {
        if (!entry.is_regular_file())
            continue;
        std::ifstream in(entry.path(), std::ios::binary);
        if (!in) {
            error = "cannot read " + entry.path().string();
            return {};
        }
        files.push_back({entry.path().filename().string(), Bytes(std::istreambuf_iterator<char>(in), {})});
    }
    if (code) {
        error = "cannot read the corpus folder " + folder + ": " + code.message();
        return {};
    }
    if (files.empty())
        error = "the corpus folder " + folder + " holds no file";
    std::sort(files.begin(), files.end(), [](const CorpusFile& a, const CorpusFile& b) { return a.name < b.name; });
    return files;
}

// In a buffer of exactly its size, so the sanitizer sees any read past its end.
void runOne(const Bytes& input, const std::string& origin)
{
    const std::unique_ptr<uint8_t[]> exact(new uint8_t[std::max<std::size_t>(input.size(), 1)]);
    std::copy(input.begin(), input.end(), exact.get());
    finding::starting(exact.get(), input.size(), origin.c_str());
    LLVMFuzzerTestOneInput(exact.get(), input.size());
    finding::finished();
}

} // namespace

int main(int argc, char** argv)
{
    Options options;
    if (!parseOptions(argc, argv, options))
        return usage("bad arguments");
    const std::string target = std::filesystem::path(argv[0]).filename().string();

    std::string error;
    const std::vector<CorpusFile> corpus = readCorpus(options.corpus, error);
    if (!error.empty())
        return usage(error.c_str());
    std::vector<Bytes> tokens;
    if (!options.dictionary.empty()) {
        TokenDictionary dictionary = readTokenDictionary(options.dictionary);
        if (!dictionary.error.empty())
            return usage(dictionary.error.c_str());
        tokens = std::move(dictionary.tokens);
    }

    finding::install(target.c_str(), options.timeout);
    std::printf("%s: %zu corpus files, %zu tokens, seed %llu, up to %llu mutations or %g s\n", target.c_str(),
        corpus.size(), tokens.size(), static_cast<unsigned long long>(options.seed),
        static_cast<unsigned long long>(options.iterations), options.seconds);
    std::fflush(stdout);

    const auto start = std::chrono::steady_clock::now();
    const auto elapsed = [&] { return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(); };
    std::vector<Bytes> seeds;
    for (const CorpusFile& file : corpus) {
        runOne(file.bytes, "corpus file " + file.name);
        seeds.push_back(file.bytes);
    }

    Mutator mutator(seeds, tokens, options.seed, options.maxLength);
    uint64_t done = 0;
    for (; done < options.iterations && elapsed() < options.seconds; ++done) {
        std::size_t origin = 0;
        const Bytes input = mutator.next(origin);
        runOne(input, "mutation " + std::to_string(done) + " of " + corpus[origin].name + " (seed "
                + std::to_string(options.seed) + ")");
    }
    std::printf("%s: %zu corpus files and %llu mutations in %.1f s, no finding\n", target.c_str(), corpus.size(),
        static_cast<unsigned long long>(done), elapsed());
    return 0;
}
