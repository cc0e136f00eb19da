#include "text/RegexCache.h"

#include <climits>
#include <mutex>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace sayloft {

std::unique_ptr<icu::RegexPattern> compilePattern(std::u16string_view pattern)
{
    if (pattern.size() > INT32_MAX)
        return nullptr;
    const icu::UnicodeString source(false, pattern.data(), static_cast<int32_t>(pattern.size()));
    UParseError parseError;
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::RegexPattern> compiled(icu::RegexPattern::compile(source, 0, parseError, status));
    if (U_FAILURE(status))
        return nullptr;
    return compiled;
}

namespace DeterministicFormat {
namespace {

// Looked up by view, so a hit copies no pattern text (some patterns run to thousands of units).
struct PatternHash {
    using is_transparent = void;
    std::size_t operator()(std::u16string_view pattern) const { return std::hash<std::u16string_view>{}(pattern); }
};

struct RegexCache {
    std::mutex lock;
    std::unordered_map<std::u16string, std::unique_ptr<icu::RegexPattern>, PatternHash, std::equal_to<>> patterns;
};

RegexCache& regexCache()
{
    // Never destroyed: patterns handed out must outlive every thread that still formats at exit.
    static RegexCache* cache = new RegexCache;
    return *cache;
}

} // namespace

const icu::RegexPattern* regex(std::u16string_view pattern)
{
    RegexCache& cache = regexCache();
    const std::lock_guard guard(cache.lock);
    if (auto found = cache.patterns.find(pattern); found != cache.patterns.end())
        return found->second.get();
    std::unique_ptr<icu::RegexPattern> compiled = compilePattern(pattern);
    if (compiled == nullptr)
        return nullptr;
    const icu::RegexPattern* result = compiled.get();
    cache.patterns.emplace(std::u16string(pattern), std::move(compiled));
    return result;
}

} // namespace DeterministicFormat
} // namespace sayloft
