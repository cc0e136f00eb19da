#pragma once
// Cleans a sample dictation at every cleanup level on a thread of its own at launch, so the
// formatter's patterns and word sets are compiled before the first real dictation needs them.
// Owned by main, destroyed before the process-wide tables are: the destructor asks the thread
// to stop and joins it, waiting at most for the one sample it is cleaning (tens of ms).
// Construct and destroy on the main thread.
#include <thread>

namespace sayloft {

class FormatterWarmUp {
public:
    FormatterWarmUp();
    ~FormatterWarmUp();
    FormatterWarmUp(const FormatterWarmUp&) = delete;
    FormatterWarmUp& operator=(const FormatterWarmUp&) = delete;

    // Stops after the sample being cleaned and waits for the thread. Idempotent.
    void stop();

private:
    std::jthread thread_;
};

} // namespace sayloft
