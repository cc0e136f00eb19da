#pragma once
// Tells which input a fuzz target failed on. Before each call the driver names the input; when
// the target then aborts, crashes, runs past the time limit or a sanitizer stops the process,
// the report prints that input (escaped, with its origin) to stderr and saves its bytes as
// "finding-<target>" in the working folder, where the libFuzzer build can replay it.
//
// Process-wide state for the single thread that calls the target. The handlers run inside a
// signal handler or the sanitizer's death callback and use only write(2), open(2) and _exit.
#include <cstddef>
#include <cstdint>

namespace sayloft::fuzz::finding {

// Once, before the first input: signal handlers and the sanitizer death callback.
void install(const char* targetName, unsigned timeoutSeconds);

// The input about to be run (its bytes must stay alive until `finished`) and where it came
// from, e.g. "mutation 12 of email-command.txt"; starts the time limit.
void starting(const uint8_t* data, std::size_t size, const char* origin);
void finished();

} // namespace sayloft::fuzz::finding
