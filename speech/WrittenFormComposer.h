#pragma once
// The written form on the installed word lists (the names of `wamerican`): what the application's
// recogniser writes. Stateless after prepare(); write() runs on any thread.
#include "platform/WrittenFormWriter.h"

namespace sayloft {

class WrittenFormComposer final : public WrittenFormWriter {
public:
    void prepare() const override;
    std::string write(const std::vector<WordSegment>& words) const override;
};

} // namespace sayloft
