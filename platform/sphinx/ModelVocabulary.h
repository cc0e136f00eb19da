#pragma once
// The pronunciation dictionary cut to the words the language model knows. A decoder reads every
// entry of its dictionary (134 000 in Debian's model) but its search only ever reaches the words
// of its language model (72 500), so a decoder on the cut dictionary finds the same words for the
// same speech and takes about 13 MB less. The cut is made once per model and kept in a cache
// folder; it is made again when the model's files change.
#include <string>

namespace sayloft::vocabulary {

struct Dictionary {
    std::string path; // the dictionary to load
    std::string note; // for the log: whether the cut was made or reused, or why the full one is used
};

// The cut of `dictionary` to the words of `languageModel`, kept in `cacheFolder` (created when
// missing): reused when it was made from the same two files, made first otherwise. When it can't
// be made, the full dictionary.
Dictionary matched(const std::string& languageModel, const std::string& dictionary, const std::string& cacheFolder);

// The file name of the cut inside the cache folder.
inline constexpr const char* cutFileName = "vocabulary.dict";

} // namespace sayloft::vocabulary
