#pragma once
// One recognised word with its place in the utterance, in the recogniser's 10 ms frames
// (first and last frame, both included). A plain value: safe to copy between threads.
#include <string>

namespace sayloft {

struct WordSegment {
    std::string word;    // as recognised: lower case, no punctuation ("i'm", "monday")
    int startFrame = -1; // -1 when the timing is unknown
    int endFrame = -1;

    bool operator==(const WordSegment&) const = default;
};

} // namespace sayloft
