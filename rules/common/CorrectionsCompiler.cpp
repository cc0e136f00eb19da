#include "rules/common/CorrectionsCompiler.h"

#include "text/RegexMatch.h"
#include "text/Text.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <unordered_map>

namespace sayloft::Corrections {
namespace {

bool isBlank(std::u16string_view s)
{
    for (char32_t c : text::codePoints(s)) {
        if (!text::isWhitespace(c))
            return false;
    }
    return true;
}

bool hasWhitespace(std::u16string_view s)
{
    for (char32_t c : text::codePoints(s)) {
        if (text::isWhitespace(c))
            return true;
    }
    return false;
}

std::u16string withoutWhitespace(std::u16string_view s)
{
    std::u16string out;
    for (char32_t c : text::codePoints(s)) {
        if (!text::isWhitespace(c))
            text::appendCodePoint(out, c);
    }
    return out;
}

// Case-insensitive equality by full case folding.
std::u16string folded(std::u16string_view s)
{
    icu::UnicodeString u(false, s.data(), static_cast<int32_t>(s.size()));
    icu::UnicodeString copy(u);
    copy.foldCase();
    return std::u16string(copy.getBuffer(), static_cast<size_t>(copy.length()));
}

} // namespace

std::vector<std::u16string> keyVariants(const Phrase& phrase)
{
    std::vector<std::u16string> variants { phrase.wrong };
    const std::u16string spaceFree = withoutWhitespace(phrase.wrong);
    if (!hasWhitespace(phrase.right) && !spaceFree.empty() && folded(spaceFree) != folded(phrase.wrong))
        variants.push_back(spaceFree);
    return variants;
}

std::vector<Phrase> merge(std::vector<Phrase> base, const std::vector<Phrase>& later)
{
    if (later.empty())
        return base;
    // Index of folded key -> positions holding it, so each later phrase finds the earlier
    // phrases it replaces without scanning the whole list.
    std::vector<std::optional<Phrase>> slots;
    slots.reserve(base.size() + later.size());
    std::unordered_map<std::u16string, std::vector<size_t>> positions;
    auto add = [&](const Phrase& phrase) {
        const size_t index = slots.size();
        slots.emplace_back(phrase);
        for (const auto& key : keyVariants(phrase))
            positions[folded(key)].push_back(index);
    };
    for (const auto& phrase : base)
        add(phrase);
    for (const auto& phrase : later) {
        for (const auto& key : keyVariants(phrase)) {
            auto it = positions.find(folded(key));
            if (it == positions.end())
                continue;
            for (size_t index : it->second)
                slots[index].reset();
            it->second.clear();
        }
        add(phrase);
    }
    std::vector<Phrase> merged;
    merged.reserve(slots.size());
    for (auto& slot : slots) {
        if (slot)
            merged.push_back(std::move(*slot));
    }
    return merged;
}

std::vector<Phrase> layered(const std::vector<Phrase>& shared, const std::vector<Phrase>& developer,
    const std::vector<Phrase>& personal, bool includingSharedPack, bool includingDeveloperPack)
{
    std::vector<Phrase> base = includingSharedPack ? shared : std::vector<Phrase> {};
    if (includingDeveloperPack)
        base = merge(std::move(base), developer);
    return merge(std::move(base), personal);
}

std::u16string wholeWordPattern(std::u16string_view phrase)
{
    std::u16string pattern = u"(?<!\\w)";
    for (char32_t c : text::codePoints(phrase)) {
        const bool plain = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9');
        if (plain) {
            pattern.push_back(static_cast<char16_t>(c));
        } else {
            // Every other code point as \x{...}: no character of a phrase can act as syntax.
            char hex[16];
            std::snprintf(hex, sizeof hex, "\\x{%X}", static_cast<unsigned>(c));
            for (const char* p = hex; *p; ++p)
                pattern.push_back(static_cast<char16_t>(*p));
        }
    }
    pattern += u"(?!\\w)";
    return pattern;
}

std::vector<CompiledCorrection> compile(const std::vector<Phrase>& layeredPhrases)
{
    std::vector<std::pair<size_t, const Phrase*>> order;
    for (const auto& phrase : layeredPhrases) {
        if (isBlank(phrase.wrong))
            continue;
        size_t longest = 0;
        for (const auto& key : keyVariants(phrase))
            longest = std::max(longest, text::graphemeCount(key));
        order.emplace_back(longest, &phrase);
    }
    std::stable_sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first > b.first; });

    std::vector<CompiledCorrection> result;
    for (const auto& [length, phrase] : order) {
        for (const auto& key : keyVariants(*phrase)) {
            const std::u16string pattern = wholeWordPattern(key);
            UErrorCode status = U_ZERO_ERROR;
            UParseError parseError {};
            std::shared_ptr<const icu::RegexPattern> regex(icu::RegexPattern::compile(
                icu::UnicodeString(false, pattern.data(), static_cast<int32_t>(pattern.size())),
                UREGEX_CASE_INSENSITIVE, parseError, status));
            if (U_FAILURE(status) || !regex)
                continue;
            result.push_back({ std::move(regex), phrase->right });
        }
    }
    return result;
}

std::u16string apply(const std::vector<CompiledCorrection>& corrections, std::u16string text)
{
    for (const auto& correction : corrections) {
        const std::vector<RegexMatch> matches = regex::allMatches(correction.regex.get(), text);
        if (matches.empty())
            continue;
        std::u16string out;
        std::size_t last = 0;
        for (const RegexMatch& match : matches) {
            out.append(text, last, match.range().location - last);
            out += correction.replacement; // literal: "$1" and "\" stay as written
            last = match.range().end();
        }
        out.append(text, last, std::u16string::npos);
        text = std::move(out);
    }
    return text;
}

} // namespace sayloft::Corrections
