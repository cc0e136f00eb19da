/*
 * Aligns two texts word by word and counts the edits between them. Each text goes through the same
 * chain: commas inside numbers go first, since the money pattern reads an unbroken run of digits,
 * then dollar amounts become words while "$" and the point are still there, and only then is the
 * text lower-cased, stripped of apostrophes and cut at whatever is not a letter or number. Both
 * word lists are numbered through one shared map, so the cost table compares integers. A walk back
 * from the table's last cell yields the steps and the counts.
 */
#include "text/WordErrorRate.h"

#include "text/RegexCache.h"
#include "text/Text.h"

#include <unicode/regex.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <climits>
#include <cstddef>
#include <memory>
#include <unordered_map>

namespace sayloft::WER {
namespace {

// A comma after a digit and before exactly three digits.
constexpr std::u16string_view thousandsSeparatorPattern = u"(?<=\\d),(?=\\d{3}(?!\\d))";
// "$" and dollar digits, with two cents digits when they follow a point.
constexpr std::u16string_view moneyPattern = u"\\$(\\d+)(?:\\.(\\d{2}))?(?!\\d)";

// Compiled once (thread-safe static initialisation) and only read afterwards; both are
// constants that always compile.
const icu::RegexPattern& thousandsSeparatorRegex()
{
    static const std::unique_ptr<icu::RegexPattern> pattern = compilePattern(thousandsSeparatorPattern);
    return *pattern;
}

const icu::RegexPattern& moneyRegex()
{
    static const std::unique_ptr<icu::RegexPattern> pattern = compilePattern(moneyPattern);
    return *pattern;
}

// Wraps the text without copying it, so the characters must outlive the result. A matcher refers
// to the string it was given, which is why the callers hold this in a local that lives as long as
// the matcher.
icu::UnicodeString alias(std::u16string_view text)
{
    return icu::UnicodeString(false, text.data(), static_cast<int32_t>(std::min<std::size_t>(text.size(), INT32_MAX)));
}

std::u16string_view slice(std::u16string_view text, int32_t start, int32_t end)
{
    return text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start));
}

std::u16string withoutThousandsSeparators(std::u16string_view text)
{
    const icu::UnicodeString source = alias(text);
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::RegexMatcher> matcher(thousandsSeparatorRegex().matcher(source, status));
    if (U_FAILURE(status))
        return std::u16string(text);
    // Every match is found in the original text before any comma goes.
    std::u16string out;
    out.reserve(text.size());
    int32_t copied = 0;
    // Copies the stretch before each comma and skips the comma itself: "1,234,567" is joined from
    // "1", "234" and "567". "1,2345" keeps its comma because four digits follow. The tail after
    // the last match is added once the search ends.
    while (matcher->find(status) && U_SUCCESS(status)) {
        const int32_t start = matcher->start(status);
        out.append(slice(text, copied, start));
        copied = matcher->end(status);
    }
    out.append(text.substr(static_cast<std::size_t>(copied)));
    return out;
}

// Two ASCII digits as a number; anything else (other scripts' digits) counts as 0.
int centsValue(std::u16string_view digits)
{
    int value = 0;
    for (char16_t unit : digits) {
        if (unit < u'0' || unit > u'9')
            return 0;
        value = value * 10 + (unit - u'0');
    }
    return value;
}

// Rewrites each match and copies the text between matches as it is. "$5.00" gives "5 dollars", and
// "$3.5" gives "3 dollars.5", since a single digit after the point is not taken as cents.
std::u16string spelledDollars(std::u16string_view text)
{
    const icu::UnicodeString source = alias(text);
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::RegexMatcher> matcher(moneyRegex().matcher(source, status));
    if (U_FAILURE(status))
        return std::u16string(text);
    std::u16string out;
    out.reserve(text.size() + 16);
    int32_t copied = 0;
    while (matcher->find(status) && U_SUCCESS(status)) {
        out.append(slice(text, copied, matcher->start(status)));
        out.append(slice(text, matcher->start(1, status), matcher->end(1, status)));
        out.append(u" dollars");
        const int32_t centsStart = matcher->start(2, status);
        if (centsStart >= 0) {
            const std::u16string_view cents = slice(text, centsStart, matcher->end(2, status));
            if (cents != u"00") {
                out.append(u" and ");
                // Going through a number drops a leading zero: "$3.05" gives "3 dollars and 5
                // cents".
                out.append(text::fromUtf8(std::to_string(centsValue(cents))));
                out.append(u" cents");
            }
        }
        copied = matcher->end(status);
    }
    out.append(text.substr(static_cast<std::size_t>(copied)));
    return out;
}

bool keepsCharacter(char32_t first)
{
    const auto c = static_cast<UChar32>(first);
    // Digits are not alphabetic, hence the second test, which also lets in characters such as "½".
    return u_hasBinaryProperty(c, UCHAR_ALPHABETIC)
        || u_getIntPropertyValue(c, UCHAR_NUMERIC_TYPE) != U_NT_NONE;
}

// Words are compared by canonical equivalence: each distinct NFC form gets one number, so
// the table compares integers.
std::vector<int> wordKeys(const std::vector<std::u16string>& words, std::unordered_map<std::u16string, int>& ids)
{
    std::vector<int> keys;
    keys.reserve(words.size());
    for (const std::u16string& word : words) {
        // The size is read before the insertion, so a new word gets the next number from 0 and a
        // known one keeps its own.
        const auto [it, added] = ids.try_emplace(text::nfc(word), static_cast<int>(ids.size()));
        keys.push_back(it->second);
    }
    return keys;
}

} // namespace

std::string_view opName(Op op)
{
    switch (op) {
    case Op::hit: return "hit";
    case Op::substitution: return "substitution";
    case Op::deletion: return "deletion";
    case Op::insertion: return "insertion";
    }
    return "hit";
}

std::u16string spellOutMoney(std::u16string_view text)
{
    return spelledDollars(withoutThousandsSeparators(text));
}

std::vector<std::u16string> normalizedWords(std::u16string_view input)
{
    std::u16string lowered = text::lowercased(spellOutMoney(input));
    // Apostrophes are deleted before other marks turn into spaces, so "don't" becomes "dont" and
    // not "don" and "t".
    std::erase_if(lowered, [](char16_t unit) { return unit == u'\'' || unit == u'\u2019'; });

    std::u16string spaced;
    spaced.reserve(lowered.size());
    for (std::u16string_view character : text::characters(lowered)) {
        if (keepsCharacter(text::firstCodePoint(character)))
            spaced.append(character);
        else
            spaced.push_back(u' ');
    }
    std::vector<std::u16string> words;
    for (std::u16string& piece : text::split(spaced, u" ")) {
        if (!piece.empty())
            words.push_back(std::move(piece));
    }
    return words;
}

Result compute(std::u16string_view reference, std::u16string_view hypothesis)
{
    const std::vector<std::u16string> r = normalizedWords(reference);
    const std::vector<std::u16string> h = normalizedWords(hypothesis);
    std::unordered_map<std::u16string, int> ids;
    const std::vector<int> rk = wordKeys(r, ids);
    const std::vector<int> hk = wordKeys(h, ids);
    const std::size_t n = r.size();
    const std::size_t m = h.size();
    const std::size_t width = m + 1;

    // Cell (i, j) holds the fewest edits between the first i reference words and the first j
    // hypothesis words, stored row by row. The extra row and column stand for an empty side, where
    // the cost is just the other side's length.
    std::vector<int> d((n + 1) * width, 0);
    auto at = [&](std::size_t i, std::size_t j) -> int& { return d[i * width + j]; };
    for (std::size_t i = 1; i <= n; ++i)
        at(i, 0) = static_cast<int>(i);
    for (std::size_t j = 1; j <= m; ++j)
        at(0, j) = static_cast<int>(j);
    for (std::size_t i = 1; i <= n; ++i) {
        for (std::size_t j = 1; j <= m; ++j) {
            if (rk[i - 1] == hk[j - 1])
                at(i, j) = at(i - 1, j - 1);
            else
                at(i, j) = 1 + std::min({at(i - 1, j - 1), at(i - 1, j), at(i, j - 1)});
        }
    }

    Result result;
    result.referenceWords = static_cast<int>(n);
    std::vector<Token> backwards;
    backwards.reserve(n + m);
    std::size_t i = n;
    std::size_t j = m;
    // Ties are settled by the order of these tests. For "a b" against "c", the last cell is 2 and
    // both a substitution and a deletion explain it; the substitution of "b" wins, leaving "a" as
    // a deletion.
    while (i > 0 || j > 0) {
        if (i > 0 && j > 0 && rk[i - 1] == hk[j - 1]) {
            backwards.push_back({0, Op::hit, r[i - 1], h[j - 1]});
            --i;
            --j;
        } else if (i > 0 && j > 0 && at(i, j) == at(i - 1, j - 1) + 1) {
            backwards.push_back({0, Op::substitution, r[i - 1], h[j - 1]});
            ++result.substitutions;
            --i;
            --j;
        } else if (i > 0 && at(i, j) == at(i - 1, j) + 1) {
            backwards.push_back({0, Op::deletion, r[i - 1], std::nullopt});
            ++result.deletions;
            --i;
        } else {
            // Here j is above 0: with j at 0 the deletion test holds for each remaining row, as
            // column 0 rises by one per row.
            backwards.push_back({0, Op::insertion, std::nullopt, h[j - 1]});
            ++result.insertions;
            --j;
        }
    }
    result.tokens.assign(std::make_move_iterator(backwards.rbegin()), std::make_move_iterator(backwards.rend()));
    for (std::size_t k = 0; k < result.tokens.size(); ++k)
        result.tokens[k].id = static_cast<int>(k);
    return result;
}

} // namespace sayloft::WER
