/*
 * Joins the entries in their given order and unescaped, so a regex metacharacter in an entry keeps
 * its special meaning.
 */
#include "format/common/PatternAlternatives.h"

namespace sayloft::DeterministicFormat {

std::u16string joinedAlternatives(std::span<const std::u16string_view> entries)
{
    std::u16string joined;
    for (const std::u16string_view entry : entries) {
        if (!joined.empty())
            joined += u'|';
        joined += entry;
    }
    return joined;
}

} // namespace sayloft::DeterministicFormat
