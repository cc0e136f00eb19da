#include "text/Text.h"

#include <unicode/brkiter.h>
#include <unicode/locid.h>
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utext.h>
#include <unicode/utf16.h>

#include <algorithm>
#include <climits>
#include <memory>

namespace sayloft::text {
namespace {

// ICU lengths are int32_t; the formatter refuses far smaller texts long before this bound.
int32_t icuLength(std::size_t size)
{
    return static_cast<int32_t>(std::min<std::size_t>(size, INT32_MAX));
}

// A read-only ICU view of the text, without copying it.
icu::UnicodeString alias(std::u16string_view text)
{
    return icu::UnicodeString(false, text.data(), icuLength(text.size()));
}

std::u16string fromUnicodeString(const icu::UnicodeString& text)
{
    return std::u16string(text.getBuffer(), static_cast<std::size_t>(text.length()));
}

bool inCategories(char32_t c, uint32_t mask)
{
    return (U_GET_GC_MASK(static_cast<UChar32>(c)) & mask) != 0;
}

// One character break iterator per thread: ICU iterators are not shareable.
icu::BreakIterator* characterIterator()
{
    thread_local std::unique_ptr<icu::BreakIterator> iterator = [] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::BreakIterator> made(
            icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
        if (U_FAILURE(status))
            made.reset();
        return made;
    }();
    return iterator.get();
}

// Below U+0300 no code point extends a cluster; only CR LF pairs join.
bool isSimpleClusterText(std::u16string_view text)
{
    return std::all_of(text.begin(), text.end(), [](char16_t unit) { return unit < 0x300; });
}

// Runs use(iterator) with the thread's character iterator set on text (never empty); returns
// false when ICU has no break data, so callers fall back to code points.
template <typename Use>
bool withCharacterIterator(std::u16string_view text, Use use)
{
    icu::BreakIterator* iterator = characterIterator();
    if (iterator == nullptr)
        return false;
    UErrorCode status = U_ZERO_ERROR;
    UText ut = UTEXT_INITIALIZER;
    utext_openUChars(&ut, text.data(), icuLength(text.size()), &status);
    if (U_FAILURE(status)) {
        utext_close(&ut);
        return false;
    }
    iterator->setText(&ut, status);
    if (U_SUCCESS(status))
        use(*iterator);
    // Leave the iterator holding nothing of ours.
    UText empty = UTEXT_INITIALIZER;
    UErrorCode ignored = U_ZERO_ERROR;
    utext_openUChars(&empty, u"", 0, &ignored);
    iterator->setText(&empty, ignored);
    utext_close(&empty);
    utext_close(&ut);
    return U_SUCCESS(status);
}

// Calls visit(start) for the start of every character.
template <typename Visit>
void forEachCharacterStart(std::u16string_view text, Visit visit)
{
    if (text.empty())
        return;
    if (isSimpleClusterText(text)) {
        for (std::size_t i = 0; i < text.size(); ++i) {
            if (i > 0 && text[i] == u'\n' && text[i - 1] == u'\r')
                continue;
            visit(i);
        }
        return;
    }
    const bool done = withCharacterIterator(text, [&](icu::BreakIterator& iterator) {
        for (int32_t start = iterator.first(); start != icu::BreakIterator::DONE; start = iterator.next()) {
            if (static_cast<std::size_t>(start) >= text.size())
                break;
            visit(static_cast<std::size_t>(start));
        }
    });
    if (!done) {
        for (std::size_t i = 0; i < text.size(); i = nextCodePointIndex(text, i))
            visit(i);
    }
}

template <typename Predicate>
bool anyCodePoint(std::u16string_view text, Predicate predicate)
{
    for (std::size_t i = 0; i < text.size(); i = nextCodePointIndex(text, i)) {
        if (predicate(codePointAt(text, i)))
            return true;
    }
    return false;
}

std::u16string mappedFirstCharacter(std::u16string_view text, bool upper)
{
    const std::size_t first = firstCharacterLength(text);
    std::u16string result = upper ? uppercased(text.substr(0, first)) : lowercased(text.substr(0, first));
    result.append(text.substr(first));
    return result;
}

} // namespace

std::u16string fromUtf8(std::string_view utf8)
{
    if (utf8.size() > INT32_MAX)
        utf8 = utf8.substr(0, INT32_MAX);
    return fromUnicodeString(icu::UnicodeString::fromUTF8(icu::StringPiece(utf8.data(), static_cast<int32_t>(utf8.size()))));
}

std::string toUtf8(std::u16string_view text)
{
    std::string out;
    alias(text).toUTF8String(out);
    return out;
}

std::u16string nfc(std::u16string_view text)
{
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* normalizer = icu::Normalizer2::getNFCInstance(status);
    if (U_FAILURE(status) || normalizer == nullptr)
        return std::u16string(text);
    const icu::UnicodeString source = alias(text);
    if (normalizer->isNormalized(source, status) && U_SUCCESS(status))
        return std::u16string(text);
    status = U_ZERO_ERROR;
    const icu::UnicodeString normalized = normalizer->normalize(source, status);
    if (U_FAILURE(status))
        return std::u16string(text);
    return fromUnicodeString(normalized);
}

namespace {

bool isAscii(std::u16string_view text)
{
    for (const char16_t unit : text)
        if (unit >= 0x80)
            return false;
    return true;
}

} // namespace

std::u16string lowercased(std::u16string_view text)
{
    // ASCII maps on its own in the root locale; most words are ASCII and skip ICU's case map.
    if (isAscii(text)) {
        std::u16string mapped(text);
        for (char16_t& unit : mapped)
            if (unit >= u'A' && unit <= u'Z')
                unit = static_cast<char16_t>(unit + (u'a' - u'A'));
        return mapped;
    }
    icu::UnicodeString mapped = alias(text);
    mapped.toLower(icu::Locale::getRoot());
    return fromUnicodeString(mapped);
}

bool mayContainIgnoringCase(std::u16string_view text, std::u16string_view lowerAsciiWord)
{
    // Only general punctuation (curly quotes, dashes) is known never to fold into ASCII letters.
    for (const char16_t unit : text)
        if (unit >= 0x80 && !(unit >= 0x2000 && unit <= 0x206F))
            return true;
    for (std::size_t start = 0; start + lowerAsciiWord.size() <= text.size(); ++start) {
        std::size_t offset = 0;
        while (offset < lowerAsciiWord.size()) {
            const char16_t unit = text[start + offset];
            const char16_t lower = unit >= u'A' && unit <= u'Z' ? static_cast<char16_t>(unit + (u'a' - u'A')) : unit;
            if (lower != lowerAsciiWord[offset])
                break;
            ++offset;
        }
        if (offset == lowerAsciiWord.size())
            return true;
    }
    return false;
}

std::u16string uppercased(std::u16string_view text)
{
    if (isAscii(text)) {
        std::u16string mapped(text);
        for (char16_t& unit : mapped)
            if (unit >= u'a' && unit <= u'z')
                unit = static_cast<char16_t>(unit - (u'a' - u'A'));
        return mapped;
    }
    icu::UnicodeString mapped = alias(text);
    mapped.toUpper(icu::Locale::getRoot());
    return fromUnicodeString(mapped);
}

std::u16string capitalizedFirstLetter(std::u16string_view text)
{
    return mappedFirstCharacter(text, true);
}

std::u16string lowercasedFirstLetter(std::u16string_view text)
{
    return mappedFirstCharacter(text, false);
}

std::u16string capitalizedWord(std::u16string_view text)
{
    const std::size_t first = firstCharacterLength(text);
    return uppercased(text.substr(0, first)) + lowercased(text.substr(first));
}

char32_t codePointAt(std::u16string_view text, std::size_t index)
{
    if (index >= text.size())
        return 0;
    const char16_t lead = text[index];
    if (U16_IS_LEAD(lead) && index + 1 < text.size() && U16_IS_TRAIL(text[index + 1]))
        return static_cast<char32_t>(U16_GET_SUPPLEMENTARY(lead, text[index + 1]));
    return lead;
}

char32_t codePointBefore(std::u16string_view text, std::size_t index)
{
    index = std::min(index, text.size());
    if (index == 0)
        return 0;
    return codePointAt(text, previousCodePointIndex(text, index));
}

std::size_t nextCodePointIndex(std::u16string_view text, std::size_t index)
{
    if (index >= text.size())
        return text.size();
    if (U16_IS_LEAD(text[index]) && index + 1 < text.size() && U16_IS_TRAIL(text[index + 1]))
        return index + 2;
    return index + 1;
}

std::size_t previousCodePointIndex(std::u16string_view text, std::size_t index)
{
    index = std::min(index, text.size());
    if (index == 0)
        return 0;
    if (index >= 2 && U16_IS_TRAIL(text[index - 1]) && U16_IS_LEAD(text[index - 2]))
        return index - 2;
    return index - 1;
}

std::size_t utf16Length(char32_t c)
{
    return c > 0xFFFF ? 2 : 1;
}

std::vector<char32_t> codePoints(std::u16string_view text)
{
    std::vector<char32_t> result;
    result.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); i = nextCodePointIndex(text, i))
        result.push_back(codePointAt(text, i));
    return result;
}

std::size_t codePointCount(std::u16string_view text)
{
    std::size_t count = 0;
    for (std::size_t i = 0; i < text.size(); i = nextCodePointIndex(text, i))
        ++count;
    return count;
}

void appendCodePoint(std::u16string& text, char32_t c)
{
    if (c > 0x10FFFF) {
        text.push_back(u'\uFFFD');
    } else if (c > 0xFFFF) {
        text.push_back(static_cast<char16_t>(U16_LEAD(c)));
        text.push_back(static_cast<char16_t>(U16_TRAIL(c)));
    } else {
        text.push_back(static_cast<char16_t>(c));
    }
}

std::u16string fromCodePoint(char32_t c)
{
    std::u16string text;
    appendCodePoint(text, c);
    return text;
}

std::size_t graphemeCount(std::u16string_view text)
{
    std::size_t count = 0;
    forEachCharacterStart(text, [&](std::size_t) { ++count; });
    return count;
}

std::size_t firstCharacterLength(std::u16string_view text)
{
    if (text.empty())
        return 0;
    if (text[0] < 0x300 && (text.size() == 1 || text[1] < 0x300))
        return text.size() > 1 && text[0] == u'\r' && text[1] == u'\n' ? 2 : 1;
    std::size_t length = nextCodePointIndex(text, 0);
    withCharacterIterator(text, [&](icu::BreakIterator& iterator) {
        iterator.first();
        const int32_t end = iterator.next();
        if (end != icu::BreakIterator::DONE)
            length = static_cast<std::size_t>(end);
    });
    return length;
}

std::size_t lastCharacterLength(std::u16string_view text)
{
    const std::size_t size = text.size();
    if (size == 0)
        return 0;
    if (text[size - 1] < 0x300 && (size == 1 || text[size - 2] < 0x300))
        return size > 1 && text[size - 2] == u'\r' && text[size - 1] == u'\n' ? 2 : 1;
    std::size_t length = size - previousCodePointIndex(text, size);
    withCharacterIterator(text, [&](icu::BreakIterator& iterator) {
        const int32_t start = iterator.preceding(icuLength(size));
        if (start != icu::BreakIterator::DONE)
            length = size - static_cast<std::size_t>(start);
    });
    return length;
}

std::u16string_view firstCharacter(std::u16string_view text)
{
    return text.substr(0, firstCharacterLength(text));
}

std::u16string_view lastCharacter(std::u16string_view text)
{
    return text.substr(text.size() - lastCharacterLength(text));
}

std::vector<std::size_t> characterStarts(std::u16string_view text)
{
    std::vector<std::size_t> starts;
    forEachCharacterStart(text, [&](std::size_t start) { starts.push_back(start); });
    return starts;
}

std::vector<std::u16string_view> characters(std::u16string_view text)
{
    std::vector<std::u16string_view> result;
    std::size_t previous = 0;
    bool first = true;
    forEachCharacterStart(text, [&](std::size_t start) {
        if (!first)
            result.push_back(text.substr(previous, start - previous));
        first = false;
        previous = start;
    });
    if (!first)
        result.push_back(text.substr(previous));
    return result;
}

std::size_t countOfCharacter(std::u16string_view text, std::u16string_view character)
{
    std::size_t count = 0;
    std::size_t previous = 0;
    bool first = true;
    forEachCharacterStart(text, [&](std::size_t start) {
        if (!first && text.substr(previous, start - previous) == character)
            ++count;
        first = false;
        previous = start;
    });
    if (!first && text.substr(previous) == character)
        ++count;
    return count;
}

bool isLetter(char32_t c)
{
    return inCategories(c, U_GC_L_MASK);
}

bool isMark(char32_t c)
{
    return inCategories(c, U_GC_M_MASK);
}

bool isNumber(char32_t c)
{
    return inCategories(c, U_GC_N_MASK);
}

bool isAlphanumeric(char32_t c)
{
    return inCategories(c, U_GC_L_MASK | U_GC_M_MASK | U_GC_N_MASK);
}

bool isDigit(char32_t c)
{
    return inCategories(c, U_GC_ND_MASK);
}

bool isAsciiDigit(char32_t c)
{
    return c >= U'0' && c <= U'9';
}

bool isWhitespace(char32_t c)
{
    return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_WHITE_SPACE) != 0;
}

bool isSpaceOrTab(char32_t c)
{
    return c == U' ' || c == U'\t';
}

bool isNewline(char32_t c)
{
    return (c >= 0x0A && c <= 0x0D) || c == 0x85 || c == 0x2028 || c == 0x2029;
}

bool isUppercase(char32_t c)
{
    return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_UPPERCASE) != 0;
}

bool isLowercase(char32_t c)
{
    return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_LOWERCASE) != 0;
}

bool isPunctuation(char32_t c)
{
    return inCategories(c, U_GC_P_MASK);
}

bool containsLetter(std::u16string_view text)
{
    return anyCodePoint(text, isLetter);
}

bool containsAlphanumeric(std::u16string_view text)
{
    return anyCodePoint(text, isAlphanumeric);
}

bool containsUppercase(std::u16string_view text)
{
    return anyCodePoint(text, isUppercase);
}

bool containsWhitespace(std::u16string_view text)
{
    return anyCodePoint(text, isWhitespace);
}

bool isAllWhitespace(std::u16string_view text)
{
    return !anyCodePoint(text, [](char32_t c) { return !isWhitespace(c); });
}

bool startsWithUppercase(std::u16string_view text)
{
    return !text.empty() && isUppercase(codePointAt(text, 0));
}

bool startsWithLowercase(std::u16string_view text)
{
    return !text.empty() && isLowercase(codePointAt(text, 0));
}

bool startsWithNumber(std::u16string_view text)
{
    return !text.empty() && isNumber(codePointAt(text, 0));
}

bool isAllNumeric(std::u16string_view text)
{
    return !text.empty() && !anyCodePoint(text, [](char32_t c) { return !isNumber(c); });
}

bool isAllAsciiDigits(std::u16string_view text)
{
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char16_t unit) { return unit >= u'0' && unit <= u'9'; });
}

std::u16string trimmedWhitespace(std::u16string_view text)
{
    return std::u16string(trimmedWhitespaceView(text));
}

std::u16string_view trimmedWhitespaceView(std::u16string_view text)
{
    std::size_t start = 0;
    while (start < text.size() && isWhitespace(codePointAt(text, start)))
        start = nextCodePointIndex(text, start);
    std::size_t end = text.size();
    while (end > start && isWhitespace(codePointBefore(text, end)))
        end = previousCodePointIndex(text, end);
    return text.substr(start, end - start);
}

std::u16string_view trimmedSpacesAndTabsView(std::u16string_view text)
{
    const std::size_t start = text.find_first_not_of(u" \t");
    if (start == std::u16string_view::npos)
        return {};
    const std::size_t end = text.find_last_not_of(u" \t");
    return text.substr(start, end - start + 1);
}

std::vector<std::u16string> splitAtSpacesAndTabs(std::u16string_view text)
{
    // Counted first, so a long text's list is allocated once at its size, not regrown.
    std::size_t count = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const bool separator = text[i] == u' ' || text[i] == u'\t';
        const bool afterSeparator = i == 0 || text[i - 1] == u' ' || text[i - 1] == u'\t';
        if (!separator && afterSeparator)
            ++count;
    }
    std::vector<std::u16string> pieces;
    pieces.reserve(count);
    std::size_t start = 0;
    while (start < text.size()) {
        start = text.find_first_not_of(u" \t", start);
        if (start == std::u16string_view::npos)
            break;
        std::size_t end = text.find_first_of(u" \t", start);
        if (end == std::u16string_view::npos)
            end = text.size();
        pieces.emplace_back(text.substr(start, end - start));
        start = end;
    }
    return pieces;
}

std::vector<std::u16string> splitAtWhitespace(std::u16string_view text)
{
    std::vector<std::u16string> pieces;
    std::size_t pieceStart = 0;
    std::size_t i = 0;
    while (i < text.size()) {
        const std::size_t next = nextCodePointIndex(text, i);
        if (isWhitespace(codePointAt(text, i))) {
            if (i > pieceStart)
                pieces.emplace_back(text.substr(pieceStart, i - pieceStart));
            pieceStart = next;
        }
        i = next;
    }
    if (text.size() > pieceStart)
        pieces.emplace_back(text.substr(pieceStart));
    return pieces;
}

std::vector<std::u16string> split(std::u16string_view text, std::u16string_view separator)
{
    std::vector<std::u16string> pieces;
    if (separator.empty()) {
        pieces.emplace_back(text);
        return pieces;
    }
    std::size_t start = 0;
    while (true) {
        const std::size_t found = text.find(separator, start);
        if (found == std::u16string_view::npos) {
            pieces.emplace_back(text.substr(start));
            return pieces;
        }
        pieces.emplace_back(text.substr(start, found - start));
        start = found + separator.size();
    }
}

std::u16string join(const std::vector<std::u16string>& pieces, std::u16string_view separator)
{
    std::u16string joined;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        if (i > 0)
            joined.append(separator);
        joined.append(pieces[i]);
    }
    return joined;
}

std::u16string replacingAll(std::u16string_view text, std::u16string_view from, std::u16string_view to)
{
    if (from.empty())
        return std::u16string(text);
    std::u16string result;
    result.reserve(text.size());
    std::size_t start = 0;
    while (true) {
        const std::size_t found = text.find(from, start);
        if (found == std::u16string_view::npos)
            break;
        result.append(text.substr(start, found - start));
        result.append(to);
        start = found + from.size();
    }
    result.append(text.substr(start));
    return result;
}

bool contains(std::u16string_view text, std::u16string_view part)
{
    return text.find(part) != std::u16string_view::npos;
}

} // namespace sayloft::text
