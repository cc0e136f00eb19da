#include "rules/SpokenCorrectionsRegex.h"

#include <memory>
#include <mutex>
#include <unordered_map>

namespace sayloft::SpokenCorrections {

namespace {

struct RegexCache {
    std::mutex lock;
    std::unordered_map<std::u16string, std::unique_ptr<icu::RegexPattern>> patterns;
};

RegexCache& regexCache()
{
    static RegexCache cache;
    return cache;
}

} // namespace

const icu::RegexPattern* regex(const std::u16string& pattern)
{
    RegexCache& cache = regexCache();
    std::lock_guard guard(cache.lock);
    if (auto found = cache.patterns.find(pattern); found != cache.patterns.end())
        return found->second.get();
    UErrorCode status = U_ZERO_ERROR;
    UParseError parseError{};
    std::unique_ptr<icu::RegexPattern> compiled(
        icu::RegexPattern::compile(icuView(pattern), 0, parseError, status));
    if (U_FAILURE(status) || !compiled)
        return nullptr;
    const icu::RegexPattern* result = compiled.get();
    cache.patterns.emplace(pattern, std::move(compiled));
    return result;
}

bool contains(const icu::RegexPattern* pattern, std::u16string_view text)
{
    if (!pattern)
        return false;
    UErrorCode status = U_ZERO_ERROR;
    const icu::UnicodeString input = icuView(text);
    std::unique_ptr<icu::RegexMatcher> matcher(pattern->matcher(input, status));
    if (U_FAILURE(status) || !matcher)
        return false;
    const bool found = matcher->find(status);
    return U_SUCCESS(status) && found;
}

bool contains(const std::u16string& pattern, std::u16string_view text)
{
    return contains(regex(pattern), text);
}

} // namespace sayloft::SpokenCorrections
