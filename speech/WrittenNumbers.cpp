#include "speech/WrittenNumbers.h"

#include "rules/literals/SpokenDates.h"
#include "rules/literals/SpokenNumberWords.h"
#include "text/Text.h"
#include "text/WordSet.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace sayloft::WrittenForm {
namespace {

using SpokenCorrections::readSpokenCardinal;
using SpokenCorrections::readSpokenOrdinal;
using SpokenCorrections::SpokenNumberRead;
using Words = std::vector<std::u16string>;

// Words after which a number is counted or measured: a number before one is written in digits
// whatever its size.
const WordSet& unitWords()
{
    static const WordSet set{u"dollar", u"dollars", u"cent", u"cents", u"buck", u"bucks", u"euro",
        u"euros", u"pound", u"pounds", u"yen", u"percent", u"second", u"seconds", u"minute", u"minutes",
        u"hour", u"hours", u"day", u"days", u"week", u"weeks", u"month", u"months", u"year", u"years",
        u"mile", u"miles", u"kilometer", u"kilometers", u"meter", u"meters", u"foot", u"feet", u"inch",
        u"inches", u"yard", u"yards", u"gram", u"grams", u"kilogram", u"kilograms", u"kilo", u"kilos",
        u"ounce", u"ounces", u"liter", u"liters", u"gallon", u"gallons", u"cup", u"cups", u"degree",
        u"degrees", u"kilobytes", u"megabytes", u"gigabytes", u"terabytes", u"mph"};
    return set;
}

// "one day we will", "one time", "one night": an idiom, not a measure.
const WordSet& idiomsAfterOne()
{
    static const WordSet set{u"day", u"time", u"night", u"morning", u"evening", u"second"};
    return set;
}

// Words before an hour that make "three thirty" a time of day.
const WordSet& timeCues()
{
    static const WordSet set{u"at", u"by", u"around", u"until", u"till", u"before", u"after", u"from",
        u"since", u"about"};
    return set;
}

// Words before digits read one by one that show a number, code or phone number is being read.
const WordSet& digitCues()
{
    static const WordSet set{u"number", u"phone", u"call", u"code", u"zip", u"zipcode", u"pin",
        u"extension", u"dial", u"text", u"account", u"room"};
    return set;
}

// Words before a number that make a thousand-odd value a year ("in two thousand nine").
const WordSet& yearCues()
{
    static const WordSet set{u"in", u"since", u"until", u"till", u"year", u"from", u"of", u"during",
        u"by", u"before", u"after", u"through"};
    return set;
}

// Words before "march" or "may" that make it the month with no day after it.
const WordSet& monthLeads()
{
    static const WordSet set{u"in", u"since", u"until", u"till", u"through", u"early", u"late",
        u"mid", u"last", u"next", u"this", u"of", u"during", u"from", u"every", u"by"};
    return set;
}

// Words after "may" or "march" that make it a verb even after a month lead ("in march we").
const WordSet& verbFollowers()
{
    static const WordSet set{u"be", u"have", u"not", u"also", u"still", u"well", u"need", u"want"};
    return set;
}

const WordSet& dayWords()
{
    static const WordSet set{u"today", u"tonight", u"tomorrow", u"yesterday"};
    return set;
}

const WordSet& weekdays()
{
    static const WordSet set{u"monday", u"tuesday", u"wednesday", u"thursday", u"friday", u"saturday",
        u"sunday"};
    return set;
}

std::optional<int> digitWord(std::u16string_view word, bool allowOh)
{
    static const std::u16string_view names[] = {u"zero", u"one", u"two", u"three", u"four", u"five",
        u"six", u"seven", u"eight", u"nine"};
    for (int d = 0; d < 10; ++d)
        if (word == names[d])
            return d;
    if (allowOh && (word == u"oh" || word == u"o"))
        return 0;
    return std::nullopt;
}

std::string withThousands(int64_t value)
{
    std::string digits = std::to_string(value);
    for (int at = static_cast<int>(digits.size()) - 3; at > 0; at -= 3)
        digits.insert(static_cast<std::size_t>(at), ",");
    return digits;
}

std::string ordinalDigits(int64_t value)
{
    return text::toUtf8(DeterministicFormat::ordinalString(static_cast<int>(value)));
}

std::string twoDigits(int value)
{
    return std::string{static_cast<char>('0' + value / 10), static_cast<char>('0' + value % 10)};
}

class Writer {
public:
    Writer(const std::vector<WordSegment>& segments, const std::vector<bool>& protectedWords)
        : segments_(segments)
        , protected_(protectedWords)
    {
        words_.reserve(segments.size());
        // A protected word reads as no word at all, so no number reaches into an address.
        for (std::size_t k = 0; k < segments.size(); ++k)
            words_.push_back(isProtected(k) ? std::u16string() : text::fromUtf8(segments[k].word));
    }

    NumberTokens run()
    {
        std::size_t i = 0;
        while (i < words_.size())
            i = step(i);
        return std::move(out_);
    }

private:
    std::u16string_view word(std::size_t at) const
    {
        return at < words_.size() && !isProtected(at) ? std::u16string_view(words_[at]) : std::u16string_view();
    }
    bool isProtected(std::size_t at) const { return at < protected_.size() && protected_[at]; }
    // The spoken word before `at` (not the written one: a cue is a word).
    std::u16string_view before(std::size_t at, std::size_t back = 1) const
    {
        return at >= back ? std::u16string_view(words_[at - back]) : std::u16string_view();
    }
    bool isUnit(std::size_t at) const { return unitWords().contains(word(at)) || isPerCent(at); }
    bool isPerCent(std::size_t at) const { return word(at) == u"per" && word(at + 1) == u"cent"; }
    bool isMonth(std::u16string_view w) const { return DeterministicFormat::monthNumbers().contains(std::u16string(w)); }

    // A month before a day at `at`; "march" and "may" not after a subject or a modal.
    bool monthBefore(std::size_t at) const
    {
        const auto month = before(at);
        if (!isMonth(month))
            return false;
        if (month != u"march" && month != u"may")
            return true;
        return !DeterministicFormat::marchVerbCues().contains(before(at, 2));
    }

    void emit(std::size_t from, std::size_t count, std::string written)
    {
        out_.tokens.push_back({std::move(written), segments_[from].startFrame, segments_[from + count - 1].endFrame});
        out_.protectedTokens.push_back(false);
    }
    std::size_t copy(std::size_t from, std::size_t count = 1)
    {
        for (std::size_t k = from; k < from + count; ++k) {
            out_.tokens.push_back(segments_[k]);
            out_.protectedTokens.push_back(isProtected(k));
        }
        return from + count;
    }

    std::size_t step(std::size_t i)
    {
        if (isProtected(i))
            return copy(i);
        if (auto next = digitsReadOneByOne(i))
            return *next;
        if (auto next = clockTime(i))
            return *next;
        if (auto next = year(i))
            return *next;
        if (auto next = ordinal(i))
            return *next;
        if (auto next = cardinal(i))
            return *next;
        return copy(i);
    }

    // "five five five zero one four two" → "555 0142"; after "zip code" five digits are one code.
    std::optional<std::size_t> digitsReadOneByOne(std::size_t i)
    {
        std::string digits;
        std::size_t end = i;
        for (; !word(end).empty(); ++end) {
            // "oh" is a digit only inside the run: "oh" alone opens no number.
            const auto digit = digitWord(word(end), end > i);
            if (!digit)
                break;
            digits.push_back(static_cast<char>('0' + *digit));
        }
        const std::size_t n = digits.size();
        if (n < 3 || readSpokenCardinal(words_, end).has_value() || word(end) == u"hundred" || word(end) == u"thousand")
            return std::nullopt;
        bool cue = n >= 7;
        for (std::size_t back = 1; back <= 3 && !cue; ++back)
            cue = digitCues().contains(before(i, back));
        if (!cue)
            return std::nullopt;
        std::string written;
        if (n == 7)
            written = digits.substr(0, 3) + " " + digits.substr(3);
        else if (n == 10)
            written = digits.substr(0, 3) + " " + digits.substr(3, 3) + " " + digits.substr(6);
        else if (n == 11 && digits[0] == '1')
            written = "1 " + digits.substr(1, 3) + " " + digits.substr(4, 3) + " " + digits.substr(7);
        else
            written = digits;
        emit(i, n, std::move(written));
        return end;
    }

    // " a.m." or " p.m." at `at` and the words it took: "a m", "a.m.", "am", "pm".
    std::optional<std::pair<std::string, std::size_t>> dayPart(std::size_t at) const
    {
        const auto w = word(at);
        for (const char16_t letter : {u'a', u'p'}) {
            const std::string written = letter == u'a' ? " a.m." : " p.m.";
            const std::u16string dotted = std::u16string(1, letter) + u".";
            if ((w == std::u16string_view(&letter, 1) || w == dotted) && (word(at + 1) == u"m" || word(at + 1) == u"m."))
                return std::pair{written, std::size_t{2}};
            if (w == dotted + u"m." || w == std::u16string(1, letter) + u"m")
                return std::pair{written, std::size_t{1}};
        }
        return std::nullopt;
    }

    // "three thirty", "ten forty five", "seven oh five" after a time cue or before "a m";
    // "nine a m", "seven o'clock".
    std::optional<std::size_t> clockTime(std::size_t i)
    {
        const auto hourRead = SpokenCorrections::spokenNumberWordValue(word(i));
        if (!hourRead || *hourRead < 1 || *hourRead > 12)
            return std::nullopt;
        const int hour = static_cast<int>(*hourRead);
        std::size_t end = i + 1;
        std::optional<int> minute;
        if ((word(end) == u"oh" || word(end) == u"o") && digitWord(word(end + 1), false).value_or(0) >= 1) {
            minute = *digitWord(word(end + 1), false);
            end += 2;
        } else if (const auto read = readSpokenCardinal(words_, end); read && read->value >= 10 && read->value <= 59
                   && !isProtected(end) && read->words <= 2) {
            minute = static_cast<int>(read->value);
            end += read->words;
        }
        if (word(end) == u"o'clock" && !minute) {
            emit(i, 2, std::to_string(hour) + " o'clock");
            return end + 1;
        }
        const auto part = dayPart(end);
        if (!minute && !part)
            return std::nullopt;
        if (!part && (!timeOfDay(i, end) || isUnit(end) || readSpokenCardinal(words_, end)))
            return std::nullopt;
        std::string written = std::to_string(hour);
        if (minute)
            written += ":" + twoDigits(*minute);
        if (part) {
            written += part->first;
            end += part->second;
        }
        emit(i, end - i, std::move(written));
        return end;
    }

    // An hour and its minutes (from `i` to `end`) are a time after a time cue ("at three thirty"),
    // before a day ("ten forty five tonight") or a little after a day or a month ("friday august
    // 21st and ten forty five", where "at" was heard as "and").
    bool timeOfDay(std::size_t i, std::size_t end) const
    {
        if (timeCues().contains(before(i)) || dayWords().contains(word(end)) || weekdays().contains(word(end)))
            return true;
        for (std::size_t back = 1; back <= 5; ++back)
            if (const auto w = before(i, back); weekdays().contains(w) || dayWords().contains(w)
                || (isMonth(w) && w != u"may" && w != u"march"))
                return true;
        return false;
    }

    // "twenty twenty six" → "2026", "nineteen ninety", "twenty oh five"; "two thousand nine" after
    // "in" or a date → "2009" (no thousands comma in a year).
    std::optional<std::size_t> year(std::size_t i)
    {
        const auto century = SpokenCorrections::spokenNumberWordValue(word(i));
        const bool cued = yearCues().contains(before(i)) || isMonth(before(i))
            || readSpokenOrdinal(words_, i >= 1 ? i - 1 : words_.size()).has_value();
        if (century && ((*century >= 11 && *century <= 19 && cued) || *century == 19 || *century == 20)) {
            std::optional<int> rest;
            std::size_t end = i + 1;
            if ((word(end) == u"oh" || word(end) == u"o") && digitWord(word(end + 1), false).value_or(0) >= 1) {
                rest = *digitWord(word(end + 1), false);
                end += 2;
            } else if (const auto read = readSpokenCardinal(words_, end); read && read->value >= 10 && read->value <= 99) {
                rest = static_cast<int>(read->value);
                end += read->words;
            }
            if (rest && !readSpokenCardinal(words_, end) && word(end) != u"hundred" && word(end) != u"thousand") {
                emit(i, end - i, std::to_string(*century) + twoDigits(*rest));
                return end;
            }
        }
        if (!cued)
            return std::nullopt;
        const auto read = readSpokenCardinal(words_, i);
        if (!read || read->value < 1000 || read->value > 2099 || !allPlain(i, read->words) || isUnit(i + read->words))
            return std::nullopt;
        emit(i, read->words, std::to_string(read->value));
        return i + read->words;
    }

    bool allPlain(std::size_t from, std::size_t count) const
    {
        for (std::size_t k = from; k < from + count; ++k)
            if (isProtected(k))
                return false;
        return true;
    }

    // "seventeenth" → "17th", "twenty first" → "21st"; below ten only in a date ("june third",
    // "tuesday the third", "the third of june").
    std::optional<std::size_t> ordinal(std::size_t i)
    {
        const auto read = readSpokenOrdinal(words_, i);
        if (!read || !allPlain(i, read->words))
            return std::nullopt;
        const std::size_t end = i + read->words;
        const bool inDate = monthBefore(i) || (before(i) == u"the" && weekdays().contains(before(i, 2)))
            || (word(end) == u"of" && isMonth(word(end + 1)));
        if (read->value < 10 && !inDate)
            return std::nullopt;
        emit(i, read->words, ordinalDigits(read->value));
        return end;
    }

    // Counts, amounts, measures, decimals and percentages.
    std::optional<std::size_t> cardinal(std::size_t i)
    {
        std::optional<SpokenNumberRead> read = readSpokenCardinal(words_, i);
        if (!read && word(i) == u"zero" && word(i + 1) == u"point")
            read = SpokenNumberRead{0, 1};
        if (!read || !allPlain(i, read->words))
            return std::nullopt;
        std::size_t end = i + read->words;
        // A count after "number" is what a spoken list is built from: it stays as said.
        if (before(i) == u"number" && read->value < 100)
            return copy(i, read->words);

        std::string written = withThousands(read->value);
        bool digits = read->value >= 10;
        if (word(end) == u"point") {
            std::string fraction;
            std::size_t k = end + 1;
            for (; auto digit = digitWord(word(k), true); ++k)
                fraction.push_back(static_cast<char>('0' + *digit));
            if (!fraction.empty()) {
                written += "." + fraction;
                end = k;
                digits = true;
            }
        }
        // Number words that read as no single number ("five six", "ten forty five" with no time
        // cue): left as spoken rather than guessed at.
        if (readSpokenCardinal(words_, end) || readSpokenOrdinal(words_, end) || digitWord(word(end), false)) {
            while (!word(end).empty()) {
                if (const auto more = readSpokenCardinal(words_, end))
                    end += more->words;
                else if (const auto more = readSpokenOrdinal(words_, end))
                    end += more->words;
                else if (digitWord(word(end), true))
                    ++end;
                else
                    break;
            }
            return copy(i, end - i);
        }
        if (word(end) == u"million" || word(end) == u"billion" || word(end) == u"trillion")
            digits = true;
        if (const std::size_t percent = word(end) == u"percent" ? 1 : isPerCent(end) ? 2 : 0) {
            emit(i, end + percent - i, written + "%");
            return end + percent;
        }
        if (isUnit(end) && !(read->value == 1 && idiomsAfterOne().contains(word(end))))
            digits = true;
        if (monthBefore(i) && read->value <= 31)
            digits = true;
        if (!digits)
            return copy(i, end - i);
        emit(i, end - i, std::move(written));
        return end;
    }

    const std::vector<WordSegment>& segments_;
    const std::vector<bool>& protected_;
    Words words_;
    NumberTokens out_;
};

bool isDayOrYear(std::u16string_view token)
{
    if (DeterministicFormat::parseSuffixedOrdinal(token))
        return true;
    const auto value = DeterministicFormat::decimalValue(token);
    return value && ((*value >= 1 && *value <= 31) || (*value >= 1000 && *value <= 2099));
}

} // namespace

NumberTokens writtenNumbers(const std::vector<WordSegment>& words, const std::vector<bool>& protectedWords)
{
    return Writer(words, protectedWords).run();
}

std::vector<bool> monthsInDates(const std::vector<std::string_view>& tokens)
{
    std::vector<bool> months(tokens.size(), false);
    const auto at = [&](std::size_t i) { return i < tokens.size() ? text::fromUtf8(tokens[i]) : std::u16string(); };
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        if (tokens[i] != "march" && tokens[i] != "may")
            continue;
        const auto previous = i > 0 ? at(i - 1) : std::u16string();
        const auto next = at(i + 1);
        if (DeterministicFormat::marchVerbCues().contains(previous))
            continue;
        months[i] = isDayOrYear(next) || (monthLeads().contains(previous) && !verbFollowers().contains(next));
    }
    return months;
}

} // namespace sayloft::WrittenForm
