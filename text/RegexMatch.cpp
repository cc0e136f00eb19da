#include "text/RegexMatch.h"

#include "text/RegexCache.h"

#include <unicode/utext.h>

#include <climits>
#include <memory>

namespace sayloft::regex {
namespace {

// A matcher over text, without copying it; the text must outlive the matcher.
class Matcher {
public:
    Matcher(const icu::RegexPattern* pattern, std::u16string_view text)
    {
        if (pattern == nullptr || text.size() > INT32_MAX)
            return;
        UErrorCode status = U_ZERO_ERROR;
        utext_openUChars(&input_, text.data(), static_cast<int64_t>(text.size()), &status);
        if (U_FAILURE(status))
            return;
        matcher_.reset(pattern->matcher(status));
        if (U_FAILURE(status)) {
            matcher_.reset();
            return;
        }
        matcher_->reset(&input_);
        size_ = text.size();
    }
    ~Matcher()
    {
        matcher_.reset();
        utext_close(&input_);
    }
    Matcher(const Matcher&) = delete;
    Matcher& operator=(const Matcher&) = delete;

    bool valid() const { return matcher_ != nullptr; }

    // Limits matching to the region (clamped to the text); false when it is empty of text.
    bool setRegion(TextRange region)
    {
        const std::size_t start = std::min(region.location, size_);
        const std::size_t end = std::min(region.end(), size_);
        UErrorCode status = U_ZERO_ERROR;
        matcher_->region(static_cast<int64_t>(start), static_cast<int64_t>(std::max(start, end)), status);
        return U_SUCCESS(status);
    }

    bool findNext()
    {
        UErrorCode status = U_ZERO_ERROR;
        const bool found = matcher_->find(status);
        return found && U_SUCCESS(status);
    }

    bool matchesWhole()
    {
        UErrorCode status = U_ZERO_ERROR;
        const bool matched = matcher_->matches(status);
        return matched && U_SUCCESS(status);
    }

    RegexMatch current()
    {
        RegexMatch match;
        const int32_t count = matcher_->groupCount();
        match.groups.reserve(static_cast<std::size_t>(count) + 1);
        for (int32_t group = 0; group <= count; ++group) {
            UErrorCode status = U_ZERO_ERROR;
            const int64_t start = matcher_->start64(group, status);
            const int64_t end = matcher_->end64(group, status);
            if (U_FAILURE(status) || start < 0 || end < start) {
                match.groups.emplace_back(std::nullopt);
                continue;
            }
            match.groups.emplace_back(TextRange{static_cast<std::size_t>(start), static_cast<std::size_t>(end - start)});
        }
        return match;
    }

    // The whole match only.
    TextRange currentRange()
    {
        UErrorCode status = U_ZERO_ERROR;
        const int64_t start = matcher_->start64(status);
        const int64_t end = matcher_->end64(status);
        if (U_FAILURE(status) || start < 0 || end < start)
            return TextRange{};
        return TextRange{static_cast<std::size_t>(start), static_cast<std::size_t>(end - start)};
    }

private:
    UText input_ = UTEXT_INITIALIZER;
    std::unique_ptr<icu::RegexMatcher> matcher_;
    std::size_t size_ = 0;
};

} // namespace

std::vector<RegexMatch> allMatches(const icu::RegexPattern* pattern, std::u16string_view text)
{
    return allMatches(pattern, text, TextRange{0, text.size()});
}

std::vector<RegexMatch> allMatches(const icu::RegexPattern* pattern, std::u16string_view text, TextRange region)
{
    std::vector<RegexMatch> matches;
    Matcher matcher(pattern, text);
    if (!matcher.valid() || !matcher.setRegion(region))
        return matches;
    while (matcher.findNext())
        matches.push_back(matcher.current());
    return matches;
}

std::vector<TextRange> allMatchRanges(const icu::RegexPattern* pattern, std::u16string_view text)
{
    std::vector<TextRange> ranges;
    Matcher matcher(pattern, text);
    if (!matcher.valid() || !matcher.setRegion(TextRange{0, text.size()}))
        return ranges;
    while (matcher.findNext())
        ranges.push_back(matcher.currentRange());
    return ranges;
}

std::optional<RegexMatch> firstMatch(const icu::RegexPattern* pattern, std::u16string_view text)
{
    return firstMatch(pattern, text, TextRange{0, text.size()});
}

std::optional<RegexMatch> firstMatch(const icu::RegexPattern* pattern, std::u16string_view text, TextRange region)
{
    Matcher matcher(pattern, text);
    if (!matcher.valid() || !matcher.setRegion(region) || !matcher.findNext())
        return std::nullopt;
    return matcher.current();
}

std::size_t numberOfMatches(const icu::RegexPattern* pattern, std::u16string_view text, std::size_t stopAfter)
{
    Matcher matcher(pattern, text);
    std::size_t count = 0;
    if (!matcher.valid())
        return count;
    while (count <= stopAfter && matcher.findNext()) {
        ++count;
        if (count == std::numeric_limits<std::size_t>::max())
            break;
    }
    return count;
}

bool hasMatch(const icu::RegexPattern* pattern, std::u16string_view text)
{
    Matcher matcher(pattern, text);
    return matcher.valid() && matcher.findNext();
}

bool matchesWhole(const icu::RegexPattern* pattern, std::u16string_view text)
{
    Matcher matcher(pattern, text);
    return matcher.valid() && matcher.matchesWhole();
}

std::vector<RegexMatch> allMatches(std::u16string_view pattern, std::u16string_view text)
{
    return allMatches(DeterministicFormat::regex(pattern), text);
}

std::optional<RegexMatch> firstMatch(std::u16string_view pattern, std::u16string_view text)
{
    return firstMatch(DeterministicFormat::regex(pattern), text);
}

std::size_t numberOfMatches(std::u16string_view pattern, std::u16string_view text, std::size_t stopAfter)
{
    return numberOfMatches(DeterministicFormat::regex(pattern), text, stopAfter);
}

bool hasMatch(std::u16string_view pattern, std::u16string_view text)
{
    return hasMatch(DeterministicFormat::regex(pattern), text);
}

bool matchesWhole(std::u16string_view pattern, std::u16string_view text)
{
    return matchesWhole(DeterministicFormat::regex(pattern), text);
}

std::u16string escapedPattern(std::u16string_view text)
{
    std::u16string escaped;
    escaped.reserve(text.size() * 2);
    for (const char16_t unit : text) {
        const bool asciiWord = (unit >= u'a' && unit <= u'z') || (unit >= u'A' && unit <= u'Z')
            || (unit >= u'0' && unit <= u'9') || unit == u'_';
        // Every other printable ASCII character is quoted by a backslash in ICU; letters and
        // digits must not be, since "\d" or "\p" would change meaning.
        if (!asciiWord && unit > 0x20 && unit < 0x7F)
            escaped.push_back(u'\\');
        escaped.push_back(unit);
    }
    return escaped;
}

} // namespace sayloft::regex
