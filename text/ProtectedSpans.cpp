#include "text/DictationTextSafety.h"

#include "text/RegexCache.h"
#include "text/RegexMatch.h"
#include "text/Text.h"
#include "text/TokenTests.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <mutex>

namespace sayloft::DictationTextSafety {
namespace {

const icu::RegexPattern* staticPattern(std::u16string_view pattern)
{
    return DeterministicFormat::regex(pattern);
}

const icu::RegexPattern* tokenRegex()
{
    static const icu::RegexPattern* const pattern = staticPattern(u"\\S+");
    return pattern;
}

// Two rewrites keep the matches exactly as the plain alternatives would give them while keeping
// long texts linear: the straight and curly double-quote loops are possessive (giving back an
// item can never let the closing quote match), and the e-mail alternative only starts where a
// run of its local-part characters starts or where the previous match ended (inside a run it
// succeeds exactly when it succeeds at the run's start, which the search has already tried).
const icu::RegexPattern* literalRegex()
{
    static const icu::RegexPattern* const pattern = staticPattern(
        u"(?s)"
        u"(`+).*?(?:\\1|$)"
        u"|\"(?:\\\\.|[^\"\\\\])*+(?:\"|$)"
        u"|\u201C(?:\\\\.|[^\u201D\\\\])*+(?:\u201D|$)"
        u"|\u2018(?:\\\\.|(?<=\\p{L})\u2019(?=\\p{L})|[^\u2019\\\\])*(?:\u2019|$)"
        u"|(?<!\\p{L})'(?:\\\\.|(?<=\\p{L})'(?=\\p{L})|[^'\\\\])*(?:'(?!\\p{L})|$)"
        u"|https?://[^\\s]+"
        u"|(?:(?<![\\w.+-])|\\G)[\\w.+-]+@[\\w.-]+\\.[\\p{L}]{2,}");
    return pattern;
}

const icu::RegexPattern* mentionRegex()
{
    static const icu::RegexPattern* const pattern = staticPattern(
        u"(?i)\\b(?:words|phrases|expressions|labels|commands|options|values|choices|names|buttons|terms|tokens|sounds)"
        u"\\s+(?:are|include|contain|were|mean)\\s+[^.!?\\n]+"
        u"|\\b(?:word|term|token|sound|label)\\s+(?:(?:is|was|says|reads|called)\\s+)?(?:umm*|uh+m?|erm|hmm|ahh+|mmm)\\b");
    return pattern;
}

const icu::RegexPattern* domainPathRegex()
{
    static const icu::RegexPattern* const pattern
        = staticPattern(u"(?i)^(?:[a-z0-9-]{1,63}\\.)+[a-z]{2,63}(?::\\d+)?[/#?]\\S*$");
    return pattern;
}

// Each alternative of the literal pattern holds one of these characters or a scheme's "://";
// without them its search over the whole text cannot match.
bool mayHoldLiteral(std::u16string_view text)
{
    return text.find_first_of(u"`\"\u201C\u2018'@") != std::u16string_view::npos
        || text.find(u"://") != std::u16string_view::npos;
}

// Every match of the mention pattern holds one of these words, letter case aside.
constexpr std::array<std::u16string_view, 13> mentionWords{u"word", u"phrase", u"expression", u"label", u"command",
    u"option", u"value", u"choice", u"name", u"button", u"term", u"token", u"sound"};

// False only when the text certainly holds none of the words in any letter case (see
// text::mayContainIgnoringCase), tested on one lower-cased copy.
bool mayHoldMentionWord(std::u16string_view text)
{
    std::u16string lower(text);
    for (char16_t& unit : lower) {
        if (unit >= 0x80 && !(unit >= 0x2000 && unit <= 0x206F))
            return true;
        if (unit >= u'A' && unit <= u'Z')
            unit = static_cast<char16_t>(unit + (u'a' - u'A'));
    }
    return std::any_of(mentionWords.begin(), mentionWords.end(),
        [&](std::u16string_view word) { return lower.find(word) != std::u16string::npos; });
}

// Above this many UTF-16 units, a text holding a backslash is protected as a whole.
constexpr std::size_t longEscapedTextLimit = 4096;

// The Format level asks again for a text it asked about a few steps before (the raw transcript
// between the tidied text's checks), so the memo keeps the last few texts, not just one.
constexpr std::size_t protectedRangeMemoSize = 4;

struct ProtectedRangeEntry {
    std::u16string text;
    TextRanges ranges;
};

struct ProtectedRangeCache {
    std::mutex lock;
    std::vector<ProtectedRangeEntry> entries; // most recently used last
};

ProtectedRangeCache& protectedRangeCache()
{
    // Never destroyed, so a thread still formatting at exit never meets a dead lock.
    static ProtectedRangeCache* cache = new ProtectedRangeCache;
    return *cache;
}

} // namespace

bool isProtectedToken(std::u16string_view token)
{
    if (DeterministicFormat::isWebAddress(token))
        return true;
    return token.find(u'.') != std::u16string_view::npos
        && token.find_first_of(u"/?#") != std::u16string_view::npos
        && regex::matchesWhole(domainPathRegex(), token);
}

TextRanges computeProtectedRanges(std::u16string_view text)
{
    // A backslash escapes a quote inside a quoted literal; hostile runs of escaped quotes make
    // the quote alternatives rescan the rest of the text from every quote. Short texts stay
    // cheap; a long one with a backslash is protected as a whole, so no rule changes it.
    if (text.size() > longEscapedTextLimit && text.find(u'\\') != std::u16string_view::npos)
        return TextRanges{TextRange{0, text.size()}};
    TextRanges collected;
    // Only the ranges are read: no per-match group records for the text's every word.
    if (mayHoldLiteral(text)) {
        for (const TextRange& range : regex::allMatchRanges(literalRegex(), text))
            collected.push_back(range);
    }
    if (mayHoldMentionWord(text)) {
        for (const TextRange& range : regex::allMatchRanges(mentionRegex(), text))
            collected.push_back(range);
    }
    for (const TextRange& range : regex::allMatchRanges(tokenRegex(), text)) {
        if (isProtectedToken(substring(text, range)))
            collected.push_back(range);
    }
    std::stable_sort(collected.begin(), collected.end(),
        [](const TextRange& a, const TextRange& b) { return a.location < b.location; });

    TextRanges merged;
    for (const TextRange& range : collected) {
        if (!merged.empty() && merged.back().end() >= range.location) {
            TextRange& last = merged.back();
            const std::size_t end = std::max(last.end(), range.end());
            last.length = end - last.location;
        } else {
            merged.push_back(range);
        }
    }
    return merged;
}

TextRanges protectedRanges(std::u16string_view text)
{
    ProtectedRangeCache& cache = protectedRangeCache();
    {
        const std::lock_guard guard(cache.lock);
        const auto found = std::find_if(cache.entries.begin(), cache.entries.end(),
            [&](const ProtectedRangeEntry& entry) { return entry.text == text; });
        if (found != cache.entries.end()) {
            std::rotate(found, found + 1, cache.entries.end());
            return cache.entries.back().ranges;
        }
    }
    TextRanges ranges = computeProtectedRanges(text);
    {
        const std::lock_guard guard(cache.lock);
        if (cache.entries.size() >= protectedRangeMemoSize)
            cache.entries.erase(cache.entries.begin());
        cache.entries.push_back(ProtectedRangeEntry{std::u16string(text), ranges});
    }
    return ranges;
}

std::vector<std::u16string> protectedSubstrings(std::u16string_view text)
{
    std::vector<std::u16string> pieces;
    for (const TextRange& range : protectedRanges(text))
        pieces.emplace_back(substring(text, range));
    return pieces;
}

} // namespace sayloft::DictationTextSafety
