/*
 * Walks UTF-16 text by whole code points where characters outside the basic plane matter, and by
 * single units where only ASCII can match.
 */
#include "format/SpokenLiteralText.h"

#include "format/Text.h"

namespace sayloft::SpokenLiteralText {

std::size_t codePointCount(std::u16string_view text)
{
    std::size_t count = 0;
    // A surrogate pair is one step, so a lone emoji of two units counts as 1.
    for (std::size_t at = 0; at < text.size(); at = text::nextCodePointIndex(text, at))
        ++count;
    return count;
}

bool isAllNumeric(std::u16string_view text)
{
    if (text.empty())
        return false;
    for (std::size_t at = 0; at < text.size(); at = text::nextCodePointIndex(text, at))
        if (!text::isNumber(text::codePointAt(text, at)))
            return false;
    return true;
}

bool isAllAsciiDigits(std::u16string_view text)
{
    if (text.empty())
        return false;
    for (char16_t c : text)
        if (c < u'0' || c > u'9')
            return false;
    return true;
}

} // namespace sayloft::SpokenLiteralText
