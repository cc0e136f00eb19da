#pragma once
// What the written form's cues add over the pause marks: a mark after each word and which words
// take a capital the cue decided ("Best regards, Tom", "A, pack the car"). A plain value.
#include "speech/WordMark.h"

#include <vector>

namespace sayloft::WrittenForm {

struct CueMarks {
    std::vector<WordMark> marks;
    std::vector<bool> capitals;
};

} // namespace sayloft::WrittenForm
