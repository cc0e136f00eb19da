/*
 * Cuts a pronunciation dictionary down to the words a language model knows and keeps the result in
 * a cache folder. The cut's first line records the path, size and modification time of both source
 * files; when it still matches, the cut is reused without loading the model. Otherwise the model's
 * words are collected, the dictionary is filtered through them and the new cut replaces the old.
 * Any failure on the way falls back to the full dictionary, with the reason as text.
 */
#include "platform/sphinx/ModelVocabulary.h"

#include "platform/base/XdgPaths.h"

#include <pocketsphinx.h>
#include <sphinxbase/err.h>
#include <sphinxbase/logmath.h>
#include <sphinxbase/ngram_model.h>

#include <cerrno>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_set>

namespace sayloft::vocabulary {
namespace {

using WordSet = std::unordered_set<std::string>;

// What the cut was made from, as its first line: a cut made from other files is made again.
// The dictionary reader skips lines that start with ";;".
std::optional<std::string> sourceLine(const std::string& languageModel, const std::string& dictionary)
{
    std::string line = ";; the words of";
    for (const std::string* path : { &languageModel, &dictionary }) {
        struct stat info {};
        if (stat(path->c_str(), &info) != 0 || !S_ISREG(info.st_mode))
            return std::nullopt;
        // The nanoseconds tell apart two versions of equal size written within the same second.
        line += " " + *path + " (" + std::to_string(info.st_size) + " bytes, modified "
            + std::to_string(info.st_mtim.tv_sec) + "." + std::to_string(info.st_mtim.tv_nsec) + ")";
    }
    return line;
}

std::optional<WordSet> languageModelWords(const std::string& languageModel)
{
    err_set_logfp(nullptr); // the library logs its reading of the model on stderr otherwise
    cmd_ln_t* config = cmd_ln_init(nullptr, ps_args(), TRUE, "-logfn", "/dev/null", static_cast<const char*>(nullptr));
    logmath_t* math = logmath_init(1.0001, 0, 0);
    // A failed step leaves a null here, and each object is released below only if it was made.
    ngram_model_t* model = config && math ? ngram_model_read(config, languageModel.c_str(), NGRAM_AUTO, math) : nullptr;
    std::optional<WordSet> words;
    if (model) {
        const uint32* counts = ngram_model_get_counts(model);
        words.emplace();
        // The first count is the number of single words, whose ids run from 0. The set copies
        // their text, so it outlives the model.
        words->reserve(counts[0]);
        for (uint32 i = 0; i < counts[0]; ++i)
            if (const char* word = ngram_word(model, static_cast<int32>(i)))
                words->emplace(word);
        ngram_model_free(model);
    }
    if (math)
        logmath_free(math);
    if (config)
        cmd_ln_free_r(config);
    return words;
}

// "word(2)  W ER D" → "word": alternative pronunciations belong to their word.
std::string_view headWord(std::string_view line)
{
    std::string_view word = line.substr(0, line.find_first_of(" \t"));
    if (word.size() > 2 && word.back() == ')') {
        const auto open = word.rfind('(');
        // In "word(2)" the first non-digit after the bracket is the closing one at index 6, the
        // last character, so the suffix goes. "word(a)" keeps its bracket, and so does an entry
        // that starts with one.
        if (open != std::string_view::npos && open > 0
            && word.find_first_not_of("0123456789", open + 1) == word.size() - 1)
            word = word.substr(0, open);
    }
    return word;
}

bool startsWith(const std::string& line, const std::string& head) { return line.compare(0, head.size(), head) == 0; }

std::optional<std::string> firstLine(const std::string& path)
{
    std::ifstream in(path);
    std::string line;
    if (!in || !std::getline(in, line))
        return std::nullopt;
    return line;
}

// Writes the cut beside its final place and renames it there, so a reader (another instance of
// the application, or the next launch after a crash) sees either no cut or a whole one.
std::string writeCut(const std::string& source, const std::string& dictionary, const WordSet& words,
    const std::string& cacheFolder, const std::string& target)
{
    std::ifstream in(dictionary);
    if (!in)
        return "the dictionary can't be read";
    // The temporary file lies in the target's own folder because a rename is atomic only within
    // one file system.
    std::string temporary = cacheFolder + "/." + cutFileName + ".XXXXXX";
    const int fd = mkstemp(temporary.data());
    if (fd < 0)
        return std::string("the cut can't be written: ") + std::strerror(errno);
    FILE* out = fdopen(fd, "w");
    if (!out) {
        // The descriptor passes to the stream only when fdopen succeeds, so here it must be closed
        // by hand.
        close(fd);
        unlink(temporary.c_str());
        return "the cut can't be written";
    }
    std::fputs((source + "\n").c_str(), out);
    std::string line;
    std::size_t kept = 0;
    while (std::getline(in, line)) {
        if (line.empty() || startsWith(line, ";;") || startsWith(line, "##"))
            continue;
        if (words.contains(std::string(headWord(line)))) {
            std::fputs(line.c_str(), out);
            std::fputc('\n', out);
            ++kept;
        }
    }
    // The loop also ends on a read error; without this test a half-read dictionary would be kept
    // as a whole cut.
    const bool readWhole = in.eof() && !in.bad();
    // The data is forced to disk before the rename, so that a crash can't leave the final name on
    // an incomplete file. An empty cut counts as a failure.
    const bool written = readWhole && kept > 0 && std::fflush(out) == 0 && !std::ferror(out) && fsync(fileno(out)) == 0;
    // Closing is a statement of its own so that it happens even when writing failed, and its own
    // error counts too.
    const bool closed = std::fclose(out) == 0;
    if (!written || !closed || std::rename(temporary.c_str(), target.c_str()) != 0) {
        unlink(temporary.c_str());
        if (!readWhole)
            return "the dictionary can't be read";
        return kept == 0 ? "no word of the dictionary is in the language model" : "the cut can't be written";
    }
    return {};
}

} // namespace

Dictionary matched(const std::string& languageModel, const std::string& dictionary, const std::string& cacheFolder)
{
    // Taken before the files are read: if one changes while the cut is being made, the recorded
    // line is already out of date and the next call makes the cut again.
    const auto source = sourceLine(languageModel, dictionary);
    if (!source)
        return { dictionary, "full dictionary: the model's files can't be read" };
    if (!xdg::makePath(QString::fromStdString(cacheFolder), 0700))
        return { dictionary, "full dictionary: no cache folder for the cut" };
    const std::string target = cacheFolder + "/" + cutFileName;
    // With no cut yet, firstLine gives nothing, which doesn't equal the source line, so a new cut
    // is made.
    if (firstLine(target) == source)
        return { target, "cut dictionary reused" };
    const auto words = languageModelWords(languageModel);
    if (!words)
        return { dictionary, "full dictionary: the language model can't be read" };
    if (std::string failure = writeCut(*source, dictionary, *words, cacheFolder, target); !failure.empty())
        return { dictionary, "full dictionary: " + failure };
    return { target, "cut dictionary made" };
}

} // namespace sayloft::vocabulary
