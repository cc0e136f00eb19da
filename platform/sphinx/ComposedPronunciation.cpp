#include "platform/sphinx/ComposedPronunciation.h"

#include <limits>
#include <vector>

namespace sayloft::pronunciation {
namespace {

constexpr std::size_t maximumParts = 4;

bool mayStandAlone(std::string_view part)
{
    return part.size() >= 2 || part == "a" || part == "i";
}

} // namespace

std::optional<std::string> composed(std::string_view word, const Lookup& lookup)
{
    std::string letters;
    for (const char c : word) {
        if (c >= 'A' && c <= 'Z')
            letters += static_cast<char>(c - 'A' + 'a');
        else if (c >= 'a' && c <= 'z')
            letters += c;
        else if (c != '-' && c != '\'' && c != '.')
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
