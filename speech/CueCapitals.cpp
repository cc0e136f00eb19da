/*
 * Gives each flagged word its non-acronym list spelling when only ASCII case differs, and
 * otherwise raises a lower-case first letter.
 */
#include "speech/CueCapitals.h"

#include <algorithm>
#include <cstddef>

namespace sayloft::WrittenForm {
namespace {

char lower(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

} // namespace

std::vector<std::string> cueCapitals(std::vector<std::string> written, const std::vector<bool>& capitals, const ProperNounList& names)
{
    for (std::size_t i = 0; i < written.size() && i < capitals.size(); ++i) {
        if (!capitals[i] || written[i].empty())
            continue;
        auto& word = written[i];
        // The list's spelling, unless it is an acronym ("SAM"): a signature is a name.
        const auto entry = names.find(word);
        // With an entry "SAM" no lower-case letter is found, so "sam" becomes "Sam" below.
        const bool acronym = entry && entry->written.size() > 1
            && std::none_of(entry->written.begin(), entry->written.end(), [](char c) { return c >= 'a' && c <= 'z'; });
        // The size test comes first because std::equal reads word.size() characters from the
        // entry.
        if (entry && !acronym && entry->written.size() == word.size()
            && std::equal(word.begin(), word.end(), entry->written.begin(), [](char a, char b) { return lower(a) == lower(b); })) {
            word = std::string(entry->written);
        } else if (word[0] >= 'a' && word[0] <= 'z') {
            // A first byte outside a to z, such as a digit or capital, stays as it is.
            word[0] = static_cast<char>(word[0] - 'a' + 'A');
        }
    }
    return written;
}

} // namespace sayloft::WrittenForm
