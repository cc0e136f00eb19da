/*
 * Rebuilds a text token by token, swapping a gap for line feeds only where the break lists ask for
 * more than it holds. renderBreaks checks both lists, folds them into one mark per token, writes
 * the result, then compares input and output with whitespace removed. A failed check returns
 * through refused, so the caller gets either the full rendering or the input text, not a
 * half-applied plan.
 */
#include "format/breaks/BreakRenderer.h"

#include "format/common/LayoutTokens.h"
#include "text/Text.h"

#include <algorithm>
#include <cstddef>

namespace sayloft::DeterministicFormat {
namespace {

// Declared from weakest to strongest because markBreaks compares the values with std::max; another
// order would change which break wins.
enum class Required : unsigned char { none, line, paragraph };

// One mark per token index; false when an index is out of range or repeated.
bool markBreaks(const std::vector<int>& indices, std::size_t tokenCount, Required kind, std::vector<Required>& marks)
{
    std::vector<bool> seen(tokenCount, false);
    for (const int index : indices) {
        if (index < 1 || static_cast<std::size_t>(index) >= tokenCount || seen[static_cast<std::size_t>(index)])
            return false;
        seen[static_cast<std::size_t>(index)] = true;
        Required& mark = marks[static_cast<std::size_t>(index)];
        // An index in both lists keeps the stronger mark whichever list is marked first. That is
        // no repeat, since seen starts afresh in each call.
        mark = std::max(mark, kind);
    }
    return true;
}

bool inRange(const std::vector<int>& indices, std::size_t tokenCount)
{
    return std::all_of(indices.begin(), indices.end(),
        [&](int index) { return index >= 1 && static_cast<std::size_t>(index) < tokenCount; });
}

std::u16string withoutWhitespace(std::u16string_view text)
{
    std::u16string result;
    result.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); i = text::nextCodePointIndex(text, i)) {
        const char32_t c = text::codePointAt(text, i);
        if (!text::isWhitespace(c))
            text::appendCodePoint(result, c);
    }
    return result;
}

RenderedBreaks refused(std::u16string_view text, std::u16string_view reason)
{
    return RenderedBreaks{std::u16string(text), std::u16string(reason)};
}

} // namespace

RenderedBreaks renderBreaks(const std::vector<int>& paragraphBreaks, const std::vector<int>& lineBreaks, std::u16string_view text)
{
    const LayoutTokens tokens(text);
    const std::size_t count = tokens.size();
    // Every index is checked for range first (both lists), then each list for repeats.
    if (!inRange(paragraphBreaks, count) || !inRange(lineBreaks, count))
        return refused(text, invalidBreakIndexReason);
    std::vector<Required> required(count, Required::none);
    if (!markBreaks(paragraphBreaks, count, Required::paragraph, required)
        || !markBreaks(lineBreaks, count, Required::line, required))
        return refused(text, invalidBreakIndexReason);
    // ranges.front() below needs a token. Only empty lists reach this point with a count of zero,
    // as inRange refuses any index then.
    if (count == 0)
        return RenderedBreaks{std::u16string(text), std::nullopt};

    std::u16string output(text.substr(0, tokens.ranges.front().location));
    output.reserve(text.size() + 2 * (paragraphBreaks.size() + lineBreaks.size()));
    for (std::size_t k = 0; k < count; ++k) {
        output.append(tokens.token(k));
        const std::size_t gapStart = tokens.ranges[k].end();
        const std::size_t gapEnd = k + 1 < count ? tokens.ranges[k + 1].location : text.size();
        const std::u16string_view gap = text.substr(gapStart, gapEnd - gapStart);
        // The mark of token k + 1 governs the gap after token k. The last token has no follower,
        // so trailing whitespace is copied.
        const Required kind = k + 1 < count ? required[k + 1] : Required::none;
        const auto wanted = static_cast<std::size_t>(kind == Required::paragraph ? 2 : kind == Required::line ? 1 : 0);
        const auto present = static_cast<std::size_t>(std::count(gap.begin(), gap.end(), u'\n'));
        // A gap that falls short is replaced whole, not topped up: space, line feed, space before
        // a paragraph break becomes two line feeds.
        if (present < wanted)
            output.append(wanted, u'\n');
        else
            output.append(gap);
    }

    // Catches a character in a replaced gap that the token pattern took for space but
    // text::isWhitespace does not.
    if (withoutWhitespace(text) != withoutWhitespace(output))
        return refused(text, rendererInvariantFailedReason);
    return RenderedBreaks{std::move(output), std::nullopt};
}

} // namespace sayloft::DeterministicFormat
