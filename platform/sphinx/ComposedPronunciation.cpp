/*
 * Builds the phones of a word from those of its parts, which it asks of the lookup it is given.
 * Three ways are tried in order: a short run of capitals is spelled, a hyphenated word is split
 * and each longer piece sent through the same function, and anything else is cut into known words
 * by dynamic programming. The first way that fits the word's form decides, so a failure there
 * isn't retried by the next.
 */
#include "platform/sphinx/ComposedPronunciation.h"

#include <algorithm>
#include <cctype>
#include <limits>
#include <vector>

namespace sayloft::pronunciation {
namespace {

constexpr std::size_t maximumParts = 4;
constexpr std::size_t maximumSpelledLetters = 5;

// Without this, nearly any word could be covered by the names of its letters.
bool mayStandAlone(std::string_view part)
{
    return part.size() >= 2 || part == "a" || part == "i";
}

} // namespace

std::optional<std::string> composed(std::string_view word, const Lookup& lookup)
{
    // An acronym is said letter by letter: "PDF" is "p" "d" "f".
    if (word.size() >= 2 && word.size() <= maximumSpelledLetters
        && std::all_of(word.begin(), word.end(), [](char c) { return c >= 'A' && c <= 'Z'; })) {
        std::string phones;
        for (const char c : word) {
            const auto entry = lookup(std::string(1, static_cast<char>(c - 'A' + 'a')));
            if (!entry || entry->empty())
                return std::nullopt;
            phones += (phones.empty() ? "" : " ") + *entry;
        }
        return phones;
    }
    // Each piece of a hyphenated word is a word of its own, a lone letter too ("X-ray", "T-shirt").
    if (const auto hyphen = word.find('-'); hyphen != std::string_view::npos) {
        std::string phones;
        for (std::size_t start = 0; start <= word.size();) {
            // The last piece has no hyphen after it, so its end is the word's length. For "X-ray"
            // the pieces are 0 to 1 and 2 to 5; start then becomes 6 and the loop ends.
            const std::size_t end = std::min(word.find('-', start), word.size());
            const std::string_view piece = word.substr(start, end - start);
            start = end + 1;
            if (piece.empty())
                continue;
            // A lone letter is looked up directly because the cut below would refuse it, "a" and
            // "i" apart.
            std::optional<std::string> piecePhones = piece.size() == 1 ? lookup(std::string(1, static_cast<char>(std::tolower(static_cast<unsigned char>(piece[0])))))
                                                                       : composed(piece, lookup);
            if (!piecePhones || piecePhones->empty())
                return std::nullopt;
            phones += (phones.empty() ? "" : " ") + *piecePhones;
        }
        if (phones.empty())
            return std::nullopt;
        return phones;
    }
    std::string letters;
    for (const char c : word) {
        if (c >= 'A' && c <= 'Z')
            letters += static_cast<char>(c - 'A' + 'a');
        else if (c >= 'a' && c <= 'z')
            letters += c;
        else if (c != '\'' && c != '.')
            return std::nullopt; // digits and other letters have no parts to borrow
    }
    if (letters.empty())
        return std::nullopt;

    // best[i]: the fewest parts covering the first i letters, and the phones of that cover.
    constexpr std::size_t none = std::numeric_limits<std::size_t>::max();
    std::vector<std::size_t> parts(letters.size() + 1, none);
    std::vector<std::string> phones(letters.size() + 1);
    parts[0] = 0;
    for (std::size_t end = 1; end <= letters.size(); ++end) {
        for (std::size_t start = 0; start < end; ++start) {
            // An unreached start is tested first, since adding 1 to its marker would wrap to 0. On
            // a tie the earlier start stays, as only a smaller count replaces it. For "semicolon",
            // "semi" sets parts[4] to 1, and "colon" from there sets parts[9] to 2.
            if (parts[start] == none || parts[start] + 1 > maximumParts || parts[start] + 1 >= parts[end])
                continue;
            const std::string part = letters.substr(start, end - start);
            if (!mayStandAlone(part))
                continue;
            const auto entry = lookup(part);
            if (!entry || entry->empty())
                continue;
            parts[end] = parts[start] + 1;
            phones[end] = phones[start].empty() ? *entry : phones[start] + ' ' + *entry;
        }
    }
    if (parts[letters.size()] == none)
        return std::nullopt;
    return phones[letters.size()];
}

} // namespace sayloft::pronunciation
