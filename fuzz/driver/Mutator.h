#pragma once
// Deterministic mutations of fuzz inputs for the CI corpus runs: the same seed gives the same
// sequence of inputs on every machine, so a finding is reproduced by rerunning with that seed.
// Each mutated input is a corpus file changed by one to five steps: a bit flip, a byte set to a
// value UTF-8 and UTF-16 code find hard, a dictionary token inserted (often at a word start) or
// written over a word, a range deleted or copied elsewhere, a splice with another corpus file,
// or a new flag byte.
//
// Not thread-safe: one Mutator per thread. Never blocks.
#include "TokenDictionary.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace sayloft::fuzz {

// splitmix64: tiny, and the same numbers everywhere (the standard distributions are not).
class Random {
public:
    explicit Random(uint64_t seed) : state_(seed) {}
    uint64_t next();
    // Uniform enough in [0, bound); bound must be positive.
    std::size_t below(std::size_t bound) { return static_cast<std::size_t>(next() % bound); }

private:
    uint64_t state_;
};

class Mutator {
public:
    // `corpus` and `tokens` must outlive the mutator; `corpus` must not be empty.
    Mutator(const std::vector<Bytes>& corpus, const std::vector<Bytes>& tokens, uint64_t seed, std::size_t maxLength);

    // The next input and the index of the corpus file it grew from.
    Bytes next(std::size_t& origin);

private:
    void mutateOnce(Bytes& input);
    std::size_t wordStartOrAnywhere(const Bytes& input);

    const std::vector<Bytes>& corpus_;
    const std::vector<Bytes>& tokens_;
    Random random_;
    std::size_t maxLength_;
};

} // namespace sayloft::fuzz
