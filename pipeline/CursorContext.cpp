/*
 * Works out whether text inserted at the caret begins a sentence and whether it needs a space
 * before it. A capture reads a little text on both sides of the selection, and fromText reduces it
 * to a few characters from which both questions are answered without going back to the source. The
 * reading can be run under a time limit, and a late one is replaced by the empty context.
 */
#include "pipeline/CursorContext.h"

#include "platform/base/Async.h"
#include "platform/base/Log.h"
#include "text/Text.h"

#include <algorithm>
#include <chrono>
#include <initializer_list>
#include <string>

namespace sayloft {
namespace {

using Character = CursorContext::Character;

// Characters compare by canonical equivalence.
bool isOneOf(const Character& c, std::initializer_list<std::u16string_view> set)
{
    // Only c is normalised here, so the members of a set must already be in NFC.
    const std::u16string normal = text::nfc(c);
    return std::any_of(set.begin(), set.end(), [&](std::u16string_view member) { return normal == member; });
}

bool isLineBreak(const Character& c)
{
    return isOneOf(c, { u"\n", u"\r\n", u"\r", u"\u2029" });
}

bool isClosingMark(const Character& c)
{
    return isOneOf(c, { u"\"", u"'", u"\u201D", u"\u2019", u")", u"]" });
}

bool isSentenceEnd(const Character& c)
{
    return isOneOf(c, { u".", u"!", u"?", u"\u2026" });
}

bool isOpeningMark(const Character& c)
{
    return isOneOf(c, { u"(", u"[", u"{", u"\u201C", u"\u2018" });
}

bool isStraightQuote(const Character& c)
{
    return isOneOf(c, { u"\"", u"'" });
}

bool isWhiteSpace(const Character& c)
{
    return !c.empty() && (text::isWhitespace(text::firstCodePoint(c)) || isLineBreak(c));
}

std::optional<Character> firstCharacter(const std::optional<std::u16string>& text)
{
    if (!text || text->empty())
        return std::nullopt;
    return Character(text::firstCharacter(*text));
}

} // namespace

CursorContext CursorContext::fromText(std::u16string_view before, std::optional<Character> following, bool atStart)
{
    CursorContext context;
    context.available = true;
    context.atStart = atStart;
    context.followingChar = std::move(following);
    const auto characters = text::characters(before);
    const std::size_t count = characters.size();
    if (count >= 1)
        context.precedingChar = Character(characters[count - 1]);
    if (count >= 2)
        context.secondPrecedingChar = Character(characters[count - 2]);
    // Walks back to the character that decides the sentence. For `He left.") ` it passes the
    // space, the parenthesis and the quote and stops at the full stop. Line breaks are tested
    // first because isWhiteSpace accepts them too and would skip them.
    for (std::size_t i = count; i-- > 0;) {
        const Character c(characters[i]);
        if (isLineBreak(c)) {
            context.sentencePredecessor = c;
            break;
        }
        if (isWhiteSpace(c) || isClosingMark(c))
            continue;
        context.sentencePredecessor = c;
        break;
    }
    return context;
}

// An unknown context counts as a sentence start, and so does preceding text made up only of spaces
// and closing marks, which leaves no predecessor.
bool CursorContext::isSentenceStart() const
{
    if (!available || atStart || !sentencePredecessor)
        return true;
    return isLineBreak(*sentencePredecessor) || isSentenceEnd(*sentencePredecessor);
}

// An unknown context gets no space.
bool CursorContext::needsLeadingSpace() const
{
    if (!available || atStart || !precedingChar)
        return false;
    if (isWhiteSpace(*precedingChar) || isOpeningMark(*precedingChar))
        return false;
    // A straight quote may open or close, so the character before it decides: after `dogs'` a
    // space is needed, after `say "` none, as the quote opens there. A quote with nothing before
    // it counts as opening.
    if (!isStraightQuote(*precedingChar))
        return true;
    // A straight quote right after a word closes it (a quoted word, an apostrophe).
    return secondPrecedingChar && !isWhiteSpace(*secondPrecedingChar);
}

CursorContext CursorContext::capture(FocusedTextSource& source)
{
    auto element = source.focusedText();
    if (!element)
        return empty();
    const auto range = element->selectedRange();
    if (!range)
        return empty();
    const int64_t location = range->location;
    // A negative length is treated as a bare caret, so the end never falls before the location.
    const int64_t end = location + std::max<int64_t>(range->length, 0);

    auto read = [&](int64_t from, int64_t length) -> std::optional<std::u16string> {
        if (length < 1 || from < 0)
            return std::nullopt;
        return element->text(from, length);
    };
    // A failed read here costs only the following character; a failed read of the text before the
    // caret makes the whole context empty.
    std::optional<Character> following = firstCharacter(read(end, 1));
    if (location <= 0)
        return fromText(u"", std::move(following), true);
    // Taking the smaller value keeps the start of the read from going below zero near the
    // beginning of the text.
    const int64_t n = std::min(location, charactersBefore);
    const auto before = read(location - n, n);
    if (!before)
        return empty();
    return fromText(*before, std::move(following), false);
}

QCoro::Task<CursorContext> captureCursorContext(std::function<QCoro::Task<CursorContext>()> read, double seconds)
{
    const auto start = std::chrono::steady_clock::now();
    auto result = co_await raceWithTimeout<CursorContext>(
        seconds, [read = std::move(read)](CancelToken) -> QCoro::Task<CursorContext> { return read(); });
    // What was known of the text around the caret, never the text itself: a missed context shows
    // in the support log as the words glued on show it in the field.
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
    applog::debug("cursor context " + std::string(!result ? "not read in time" : result->available ? "read" : "unavailable")
        + " after " + std::to_string(ms) + " ms");
    // Only a timeout is replaced here; a context that arrived in time but is unavailable is passed
    // on as it is.
    co_return result.value_or(CursorContext::empty());
}

} // namespace sayloft
