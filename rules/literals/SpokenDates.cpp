/*
 * Rewrites spoken dates at a given token as written ones, in four shapes: year-month-day, month
 * then ordinal, ordinal "of" month, and birth dates in digits. Each converter either returns one
 * text with the number of tokens it replaces, or no match. Number words and digits are read
 * through shared tables and range checks, then formatted by the padding and ordinal helpers.
 * Leading punctuation is taken from the first token and trailing punctuation from the last, so
 * marks between the parts of a date are not carried over. Several words are ambiguous, so some
 * converters also look at the token before the date.
 */
#include "rules/literals/SpokenDates.h"

#include <algorithm>

#include "text/Text.h"
#include "text/TokenTests.h"

namespace sayloft::DeterministicFormat {

namespace {

// Zero-padded decimal digits of a small non-negative value.
std::u16string padded(int value, std::size_t width)
{
    std::u16string digits;
    // The loop runs at least once, so 0 gives "0" and not an empty string. The width is a minimum:
    // 3 at width 2 gives "03", while 2024 at width 2 stays whole.
    do {
        digits.insert(digits.begin(), static_cast<char16_t>(u'0' + value % 10));
        value /= 10;
    } while (value > 0);
    if (digits.size() < width)
        digits.insert(0, width - digits.size(), u'0');
    return digits;
}

// The returned reference points into the caller's storage and changes when that storage is reused.
// The index must already be in range.
const std::u16string& wordAt(const Tokens& tokens, std::size_t index, std::u16string& storage)
{
    storage = wordForm(tokens[index]);
    return storage;
}

template <typename Map>
std::optional<int> lookup(const Map& map, const std::u16string& key)
{
    auto it = map.find(key);
    if (it == map.end())
        return std::nullopt;
    return it->second;
}

// Both bounds are inclusive, and they are tested before the cast so that a large number is refused
// and not narrowed to int.
std::optional<int> valueInRange(std::u16string_view digits, int low, int high)
{
    auto value = decimalValue(digits);
    if (!value || *value < low || *value > high)
        return std::nullopt;
    return static_cast<int>(*value);
}

// The month word's own test. "may" is mostly a verb, so it needs a date cue before it ("you may
// first"); "march" is mostly the month, and a verb only right after a subject, "to" or a modal
// ("we march first thing").
std::optional<int> cuedMonth(const std::u16string& word, const std::u16string* previous)
{
    auto month = lookup(monthNumbers(), word);
    if (!month)
        return std::nullopt;
    // Here the default is "not a month": with no previous word, or a break before it, "may" is
    // refused. "on may first" passes; "you may first" does not.
    if (*month == 5) {
        if (previous == nullptr || isBreakToken(*previous) || !mayDateCues().contains(wordForm(*previous)))
            return std::nullopt;
    }
    // Here the default is "a month": only a listed cue directly before "march" refuses it, and a
    // break cancels the cue.
    if (*month == 3 && previous != nullptr && !isBreakToken(*previous)) {
        std::u16string cue = wordForm(*previous);
        // The cues are spelled with a straight apostrophe, so a curly one in "we’ll" has to be
        // changed before the lookup.
        std::replace(cue.begin(), cue.end(), u'\u2019', u'\'');
        if (marchVerbCues().contains(cue))
            return std::nullopt;
    }
    return month;
}

// "twenty" or "thirty" followed by a units word: a day such as "twenty first" spoken in two
// words, which none of these converters reads, so no part of it may be read as a day alone.
bool isTensWord(const std::u16string& word)
{
    return word == u"twenty" || word == u"thirty";
}

// True for values 1 to 9, as a digit word or an ordinal. Zero and "tenth" are left out because
// they can't complete "twenty" or "thirty".
bool isUnitsWord(const std::u16string& word)
{
    auto digit = lookup(digitWords(), word);
    if (digit && *digit >= 1)
        return true;
    auto ordinal = lookup(ordinalWords(), word);
    return ordinal && *ordinal <= 9;
}

} // namespace

const std::unordered_map<std::u16string, int>& monthNumbers()
{
    static const std::unordered_map<std::u16string, int> table{
        {u"january", 1}, {u"february", 2}, {u"march", 3}, {u"april", 4},
        {u"may", 5}, {u"june", 6}, {u"july", 7}, {u"august", 8},
        {u"september", 9}, {u"october", 10}, {u"november", 11}, {u"december", 12},
    };
    return table;
}

// Slot 0 is empty so that a month number from 1 to 12 can be used directly as the index.
const std::array<std::u16string_view, 13>& monthNames()
{
    static const std::array<std::u16string_view, 13> names{
        u"", u"January", u"February", u"March", u"April", u"May", u"June",
        u"July", u"August", u"September", u"October", u"November", u"December",
    };
    return names;
}

// Compound ordinals are found only in their hyphenated form, as one token. The same words in two
// tokens are handled by the tens and units tests in the converters.
const std::unordered_map<std::u16string, int>& ordinalWords()
{
    static const std::unordered_map<std::u16string, int> table{
        {u"first", 1}, {u"second", 2}, {u"third", 3}, {u"fourth", 4}, {u"fifth", 5},
        {u"sixth", 6}, {u"seventh", 7}, {u"eighth", 8}, {u"ninth", 9}, {u"tenth", 10},
        {u"eleventh", 11}, {u"twelfth", 12}, {u"thirteenth", 13}, {u"fourteenth", 14},
        {u"fifteenth", 15}, {u"sixteenth", 16}, {u"seventeenth", 17}, {u"eighteenth", 18},
        {u"nineteenth", 19}, {u"twentieth", 20}, {u"twenty-first", 21}, {u"twenty-second", 22},
        {u"twenty-third", 23}, {u"twenty-fourth", 24}, {u"twenty-fifth", 25},
        {u"twenty-sixth", 26}, {u"twenty-seventh", 27}, {u"twenty-eighth", 28},
        {u"twenty-ninth", 29}, {u"thirtieth", 30}, {u"thirty-first", 31},
    };
    return table;
}

const std::unordered_map<std::u16string, int>& dateNumberWords()
{
    static const std::unordered_map<std::u16string, int> table{
        {u"ten", 10}, {u"eleven", 11}, {u"twelve", 12}, {u"thirteen", 13},
        {u"fourteen", 14}, {u"fifteen", 15}, {u"sixteen", 16}, {u"seventeen", 17},
        {u"eighteen", 18}, {u"nineteen", 19}, {u"twenty", 20}, {u"thirty", 30},
    };
    return table;
}

const WordSet& mayDateCues()
{
    static const WordSet cues{
        u"date", u"on", u"for", u"by", u"until", u"ship", u"due", u"meeting", u"reminder",
    };
    return cues;
}

const WordSet& marchVerbCues()
{
    static const WordSet cues{
        u"i", u"you", u"we", u"they", u"he", u"she", u"it", u"to",
        u"will", u"would", u"shall", u"should", u"can", u"could", u"may", u"might", u"must",
        u"i'll", u"you'll", u"we'll", u"they'll", u"he'll", u"she'll",
        u"won't", u"wouldn't", u"can't", u"cannot", u"couldn't", u"shouldn't", u"mustn't",
    };
    return cues;
}

bool isSpokenDash(std::u16string_view token)
{
    if (wordForm(token) == u"dash")
        return true;
    std::u16string_view rest = text::trimmedWhitespaceView(token);
    // An empty or blank token must be refused here, since the loop below would find nothing wrong
    // with it and call it a dash.
    if (rest.empty())
        return false;
    for (char16_t c : rest)
        if (c != u'-' && c != u'\u2013' && c != u'\u2014' && c != u'\u2212')
            return false;
    return true;
}

// Reads one number and moves index past the tokens it used, one or two. On failure index is
// unchanged. The result may be 0, so callers must apply their own lower limit.
std::optional<int> parseDateNumber(const Tokens& tokens, std::size_t& index)
{
    if (index >= tokens.size())
        return std::nullopt;
    std::u16string word;
    wordAt(tokens, index, word);
    if (auto value = valueInRange(word, 0, 31)) {
        index += 1;
        return value;
    }
    // "oh five" is a spoken leading zero: it gives 5 and uses two tokens. The second part may be a
    // word or digits, but must be below 10, so "oh twelve" is not read this way.
    if ((word == u"oh" || word == u"o") && index + 1 < tokens.size()) {
        std::u16string next = wordForm(tokens[index + 1]);
        std::optional<int64_t> digit = lookup(digitWords(), next);
        if (!digit)
            digit = decimalValue(next);
        if (digit && *digit < 10) {
            index += 2;
            return static_cast<int>(*digit);
        }
    }
    for (const auto* table : {&ordinalWords(), &dateNumberWords(), &digitWords()}) {
        if (auto value = lookup(*table, word)) {
            index += 1;
            return value;
        }
    }
    return std::nullopt;
}

// The suffix need not agree with the number: "22th" is read as 22, and ordinalString later writes
// "22nd". Values outside 1 to 31 give no match.
std::optional<int> parseSuffixedOrdinal(std::u16string_view word)
{
    std::u16string lower = text::lowercased(word);
    for (std::u16string_view suffix : {u"st", u"nd", u"rd", u"th"}) {
        if (!lower.ends_with(suffix))
            continue;
        std::u16string_view number = std::u16string_view(lower).substr(0, lower.size() - suffix.size());
        if (auto value = valueInRange(number, 1, 31))
            return value;
    }
    return std::nullopt;
}

std::u16string ordinalString(int n)
{
    std::u16string text = padded(n < 0 ? -n : n, 1);
    if (n < 0)
        text.insert(text.begin(), u'-');
    int lastTwo = (n < 0 ? -n : n) % 100;
    int last = lastTwo % 10;
    // The teens must be tested before the last digit: 11, 12 and 13 take "th", and so does 112,
    // whereas 21 gives "21st" and 22 gives "22nd".
    if (lastTwo >= 11 && lastTwo <= 13)
        return text + u"th";
    if (last == 1)
        return text + u"st";
    if (last == 2)
        return text + u"nd";
    if (last == 3)
        return text + u"rd";
    return text + u"th";
}

std::u16string capitalizedWord(std::u16string_view word)
{
    return text::capitalizedWord(word);
}

// For "2024 dash oh five dash twelve" the month takes two tokens and the day one, so six tokens
// become "2024-05-12".
LiteralMatch convertSpokenISODate(const Tokens& tokens, std::size_t at)
{
    // Five tokens is the shortest form. A longer month or day is covered by the later bounds
    // checks.
    if (at + 4 >= tokens.size())
        return std::nullopt;
    const std::u16string& yearToken = tokens[at];
    std::u16string bare = bareForm(yearToken);
    auto year = valueInRange(bare, 1900, 2100);
    if (!year)
        return std::nullopt;
    // Punctuation after the year, as in "2024,", separates it from what follows. Leading
    // punctuation is allowed and kept.
    if (bare != yearToken && !trailingPunctuation(yearToken).empty())
        return std::nullopt;
    if (!isSpokenDash(tokens[at + 1]))
        return std::nullopt;
    std::size_t index = at + 2;
    auto month = parseDateNumber(tokens, index);
    if (!month || *month < 1 || *month > 12)
        return std::nullopt;
    if (index >= tokens.size() || !isSpokenDash(tokens[index]))
        return std::nullopt;
    index += 1;
    // Remembered because parsing moves index, and the check on the day's first word needs its
    // position.
    const std::size_t dayIndex = index;
    auto day = parseDateNumber(tokens, index);
    if (!day || *day < 1 || *day > 31)
        return std::nullopt;
    // In "twenty first" the parser stops after "twenty" and would give day 20 with "first" left
    // over, so the whole date is refused.
    if (index < tokens.size() && isTensWord(wordForm(tokens[dayIndex])) && isUnitsWord(wordForm(tokens[index])))
        return std::nullopt;
    std::u16string text = leadingPunctuation(yearToken) + padded(*year, 4) + u"-" + padded(*month, 2) + u"-"
        + padded(*day, 2) + trailingPunctuation(tokens[index - 1]);
    return LiteralReplacement{{std::move(text)}, index - at};
}

// "on march third" becomes "March 3rd" at the month token. previous may be null when nothing comes
// before; cuedMonth uses it to tell the month from the verb.
LiteralMatch convertMonthOrdinal(const Tokens& tokens, std::size_t at, const std::u16string* previous)
{
    if (at + 1 >= tokens.size())
        return std::nullopt;
    auto month = cuedMonth(wordForm(tokens[at]), previous);
    if (!month)
        return std::nullopt;
    const std::u16string dayWord = wordForm(tokens[at + 1]);
    auto day = lookup(ordinalWords(), dayWord);
    // A recogniser that writes numbers gives the day in digits ("march 3rd"): the month still
    // needs its capital.
    if (!day)
        day = parseSuffixedOrdinal(dayWord);
    if (!day)
        return std::nullopt;
    std::u16string text = leadingPunctuation(tokens[at]) + capitalizedWord(bareForm(tokens[at])) + u" "
        + ordinalString(*day) + trailingPunctuation(tokens[at + 1]);
    return LiteralReplacement{{std::move(text)}, 2};
}

LiteralMatch convertOrdinalOfMonth(const Tokens& tokens, std::size_t at, const std::u16string* previous)
{
    std::size_t dayIndex = at;
    std::size_t consumed = 3;
    // A leading "the" is absorbed: "the third of may" uses four tokens and becomes "May 3rd". The
    // token at the given position is read before any size check, so it must exist.
    if (wordForm(tokens[at]) == u"the") {
        if (at + 3 >= tokens.size())
            return std::nullopt;
        dayIndex = at + 1;
        consumed = 4;
    }
    if (dayIndex + 2 >= tokens.size())
        return std::nullopt;
    if (wordForm(tokens[dayIndex + 1]) != u"of")
        return std::nullopt;
    // No cue is needed here, because an ordinal and "of" before the word already mark "may" or
    // "march" as a month.
    auto month = lookup(monthNumbers(), wordForm(tokens[dayIndex + 2]));
    if (!month)
        return std::nullopt;
    std::u16string dayWord = wordForm(tokens[dayIndex]);
    auto day = parseSuffixedOrdinal(dayWord);
    if (!day) {
        day = lookup(ordinalWords(), dayWord);
        // Starting at "first" in "twenty first of may" would leave "twenty May 1st", so a tens
        // word before a units ordinal refuses the match. After "the" the test is not needed, since
        // "the" itself stands before the day.
        if (day && dayIndex == at && previous != nullptr && isTensWord(wordForm(*previous)) && isUnitsWord(dayWord))
            return std::nullopt;
    }
    if (!day || *day < 1 || *day > 31)
        return std::nullopt;
    std::u16string text = leadingPunctuation(tokens[at]) + std::u16string(monthNames()[*month]) + u" "
        + ordinalString(*day) + trailingPunctuation(tokens[dayIndex + 2]);
    return LiteralReplacement{{std::move(text)}, consumed};
}

// Reads "born 0412 1987" as month, day and year and writes "04/12/1987". Without "born" directly
// before them, the digits stay as they are.
LiteralMatch convertBirthDate(const Tokens& tokens, std::size_t at, const std::u16string* previous)
{
    if (previous == nullptr || at + 1 >= tokens.size())
        return std::nullopt;
    std::u16string group = bareForm(tokens[at]);
    // Four code points in four UTF-16 units means that the cut after two units below gives exactly
    // two digits to each half.
    if (text::codePointCount(group) != 4 || !text::isAllNumeric(group) || group.size() != 4)
        return std::nullopt;
    if (wordForm(*previous) != u"born")
        return std::nullopt;
    // Both halves must be valid: "1304" fails because there is no month 13, and the digits are not
    // tried in the other order.
    auto month = valueInRange(std::u16string_view(group).substr(0, 2), 1, 12);
    auto day = valueInRange(std::u16string_view(group).substr(2), 1, 31);
    if (!month || !day)
        return std::nullopt;
    std::u16string yearText = bareForm(tokens[at + 1]);
    // The length is checked as well as the value, so a year padded with an extra zero, such as
    // "01987", is refused.
    if (text::codePointCount(yearText) != 4)
        return std::nullopt;
    auto year = valueInRange(yearText, 1900, 2100);
    if (!year)
        return std::nullopt;
    std::u16string text = leadingPunctuation(tokens[at]) + padded(*month, 2) + u"/" + padded(*day, 2) + u"/"
        + padded(*year, 4) + trailingPunctuation(tokens[at + 1]);
    return LiteralReplacement{{std::move(text)}, 2};
}

} // namespace sayloft::DeterministicFormat
