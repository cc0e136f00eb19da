#pragma once
// Turns the recogniser's words into the text a writing recogniser gives: marks, capitals and
// the other written conventions. The rules live above the platform; the composition root hands
// them to the recogniser. prepare() may block (it reads word lists) and is called on a worker
// before the first decode; write() does not block and may run on several threads at once.
#include <string>
#include <vector>

#include "platform/WordSegment.h"

namespace sayloft {

class WrittenFormWriter {
public:
    virtual ~WrittenFormWriter() = default;
    virtual void prepare() const = 0;
    // The written text of the words (empty for none).
    virtual std::string write(const std::vector<WordSegment>& words) const = 0;
};

} // namespace sayloft
