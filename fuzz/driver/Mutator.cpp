/*
 * Derives new inputs from a corpus by stacking small random edits, with every choice drawn from
 * one seeded generator. Mutator::next copies a corpus entry, has mutateOnce edit the copy and cuts
 * the result to the length limit. Each draw moves the shared generator state on, so adding,
 * removing or reordering draws changes the later inputs for the same seed. The corpus must hold at
 * least one entry.
 */
#include "Mutator.h"

#include <algorithm>
#include <iterator>

namespace sayloft::fuzz {

namespace {

// Bytes that start, end or break multi-byte sequences, controls the levels treat as breaks,
// and the flag bits' neighbours.
constexpr uint8_t interestingBytes[] = {0x00, 0x01, 0x09, 0x0A, 0x0D, 0x20, 0x22, 0x27, 0x2E, 0x3F, 0x40,
    0x5C, 0x60, 0x7F, 0x80, 0xBF, 0xC0, 0xC3, 0xD8, 0xDC, 0xE2, 0xED, 0xEF, 0xF0, 0xF4, 0xFE, 0xFF};

} // namespace

// A SplitMix64 step: the state only advances by an odd constant, wrapping modulo 2^64, and the
// mixing works on a copy. Zero is therefore as usable a seed as any other.
uint64_t Random::next()
{
    uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

Mutator::Mutator(const std::vector<Bytes>& corpus, const std::vector<Bytes>& tokens, uint64_t seed, std::size_t maxLength)
    : corpus_(corpus), tokens_(tokens), random_(seed), maxLength_(maxLength)
{
}

Bytes Mutator::next(std::size_t& origin)
{
    origin = random_.below(corpus_.size());
    Bytes input = corpus_[origin];
    // One to five edits, so one input can combine, say, an inserted token with a flipped bit.
    const std::size_t steps = 1 + random_.below(5);
    for (std::size_t i = 0; i < steps; ++i)
        mutateOnce(input);
    // Cut once after the last edit, so the input may be longer than the limit between edits.
    if (input.size() > maxLength_)
        input.resize(maxLength_);
    return input;
}

// Just after a space or newline (where a spoken command would start) three times in four.
std::size_t Mutator::wordStartOrAnywhere(const Bytes& input)
{
    const std::size_t anywhere = random_.below(input.size() + 1);
    if (random_.below(4) == 0)
        return anywhere;
    // In "ab cd" a start at 1 meets the space at 2 and gives 3. With no space or newline ahead,
    // the random place stands. The result can equal input.size(), so it is an insertion point and
    // not always a readable index.
    for (std::size_t i = anywhere; i < input.size(); ++i) {
        if (input[i] == ' ' || input[i] == '\n')
            return i + 1;
    }
    return anywhere;
}

void Mutator::mutateOnce(Bytes& input)
{
    // The cases below pick an index inside the input and need at least one byte. Case 6 can delete
    // everything, and the next edit then restarts from here.
    if (input.empty()) {
        input.push_back(static_cast<uint8_t>(random_.below(256)));
        return;
    }
    // Without tokens, cases 2 to 5 leave the input as it is.
    const bool haveTokens = !tokens_.empty();
    switch (random_.below(10)) {
    case 0:
        input[random_.below(input.size())] ^= static_cast<uint8_t>(1u << random_.below(8));
        break;
    case 1:
        input[random_.below(input.size())] = interestingBytes[random_.below(std::size(interestingBytes))];
        break;
    case 2:
    case 3:
    case 4:
        if (haveTokens) {
            const Bytes& token = tokens_[random_.below(tokens_.size())];
            const auto at = input.begin() + static_cast<std::ptrdiff_t>(wordStartOrAnywhere(input));
            input.insert(at, token.begin(), token.end());
        }
        break;
    case 5:
        if (haveTokens) {
            // Over the word at that place, as if the recogniser had heard the token instead.
            const Bytes& token = tokens_[random_.below(tokens_.size())];
            const std::size_t from = std::min(wordStartOrAnywhere(input), input.size());
            // In "turn it on" with from at 5, to stops at 7 and the token replaces "it". At the
            // end of the input or on a space the range is empty, and the token is only inserted.
            std::size_t to = from;
            while (to < input.size() && input[to] != ' ' && input[to] != '\n')
                ++to;
            input.erase(input.begin() + static_cast<std::ptrdiff_t>(from), input.begin() + static_cast<std::ptrdiff_t>(to));
            input.insert(input.begin() + static_cast<std::ptrdiff_t>(from), token.begin(), token.end());
        }
        break;
    case 6: {
        const std::size_t from = random_.below(input.size());
        const std::size_t length = std::min(input.size() - from, 1 + random_.below(16));
        input.erase(input.begin() + static_cast<std::ptrdiff_t>(from), input.begin() + static_cast<std::ptrdiff_t>(from + length));
        break;
    }
    case 7: {
        const std::size_t from = random_.below(input.size());
        const std::size_t length = std::min(input.size() - from, 1 + random_.below(32));
        // A copy, because a vector must not be given iterators into itself as the range to insert.
        const Bytes chunk(input.begin() + static_cast<std::ptrdiff_t>(from), input.begin() + static_cast<std::ptrdiff_t>(from + length));
        const auto at = input.begin() + static_cast<std::ptrdiff_t>(random_.below(input.size() + 1));
        input.insert(at, chunk.begin(), chunk.end());
        break;
    }
    case 8: {
        // This input's head and another corpus file's tail (the other's flag byte stays out).
        const Bytes& other = corpus_[random_.below(corpus_.size())];
        // Keeps at least the first byte, so the flag byte stays this input's own.
        input.resize(random_.below(input.size()) + 1);
        if (other.size() > 1) {
            // Starts at 1 or later, which skips the other file's first byte; a file of one byte
            // has no tail to give.
            const std::size_t from = 1 + random_.below(other.size() - 1);
            input.insert(input.end(), other.begin() + static_cast<std::ptrdiff_t>(from), other.end());
        }
        break;
    }
    default:
        input[0] = static_cast<uint8_t>(random_.below(256));
        break;
    }
}

} // namespace sayloft::fuzz
