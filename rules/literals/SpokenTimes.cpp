/*
 * Rewrites hour and minute pairs among the tokens as "H:MM" when their surroundings point to a
 * time. One left-to-right pass matches a shape at each position, then weighs the evidence: "am" or
 * "pm" after it is enough, spoken words also pass after a time preposition, and bare digits must
 * meet a stricter test on the whole sentence. Words on the left are read from the output built so
 * far, words on the right from the input. What fails the test is copied as it stands.
 */
#include "rules/literals/SpokenTimes.h"

#include "text/Text.h"
#include "text/TokenTests.h"
#include "text/WordSet.h"

#include <algorithm>
#include <string>
#include <unordered_map>
#include <vector>

namespace sayloft {

using DeterministicFormat::bareForm;
using WordValues = std::unordered_map<std::u16string, int>;

namespace {

// --- Tables ---------------------------------------------------------------------------------

const WordValues& spokenHourWords()
{
    static const WordValues table{
        {u"one", 1}, {u"two", 2}, {u"three", 3}, {u"four", 4}, {u"five", 5}, {u"six", 6},
        {u"seven", 7}, {u"eight", 8}, {u"nine", 9}, {u"ten", 10}, {u"eleven", 11}, {u"twelve", 12},
    };
    return table;
}

// Minutes that one word can give. Single digits are absent because minutes below ten need "oh"
// before them, so "five six" is not read as 5:06.
const WordValues& spokenMinuteWords()
{
    static const WordValues table{
        {u"ten", 10}, {u"eleven", 11}, {u"twelve", 12}, {u"thirteen", 13}, {u"fourteen", 14},
        {u"fifteen", 15}, {u"sixteen", 16}, {u"seventeen", 17}, {u"eighteen", 18},
        {u"nineteen", 19}, {u"twenty", 20}, {u"thirty", 30}, {u"forty", 40}, {u"fifty", 50},
    };
    return table;
}

// The tens that may take a digit after them. They end at fifty, so the largest sum is 50 + 9 = 59.
const WordValues& spokenDecadeWords()
{
    static const WordValues table{{u"twenty", 20}, {u"thirty", 30}, {u"forty", 40}, {u"fifty", 50}};
    return table;
}

const WordValues& spokenDigitWords()
{
    static const WordValues table{
        {u"one", 1}, {u"two", 2}, {u"three", 3}, {u"four", 4}, {u"five", 5},
        {u"six", 6}, {u"seven", 7}, {u"eight", 8}, {u"nine", 9},
    };
    return table;
}

const WordSet& timePrepositions()
{
    static const WordSet set{u"at", u"by", u"around", u"until", u"till", u"before", u"after"};
    return set;
}

// The dotted forms have no final full stop, so they match word forms whose outer punctuation is
// gone.
const WordSet& meridiemWords()
{
    static const WordSet set{u"am", u"pm", u"a.m", u"p.m"};
    return set;
}

// One of these directly before the numbers cancels the "am"/"pm" evidence. It also takes the place
// a preposition would need, so "room five thirty" stays in words.
const WordSet& numberedNounWords()
{
    static const WordSet set{u"room", u"flight", u"gate", u"suite", u"table", u"unit", u"model",
        u"version", u"page", u"route", u"bus"};
    return set;
}

const WordSet& audioParameterWords()
{
    static const WordSet set{u"compressor", u"attack", u"release", u"threshold", u"ratio", u"tempo",
        u"bpm", u"frequency", u"gain", u"volume", u"level", u"pan", u"pitch", u"velocity", u"rate",
        u"speed", u"value", u"setting", u"parameter", u"sample", u"buffer", u"latency", u"delay",
        u"decay", u"sustain"};
    return set;
}

const WordSet& measureUnitWords()
{
    static const WordSet set{u"ms", u"millisecond", u"milliseconds", u"hz", u"hertz", u"bpm",
        u"percent", u"percentage", u"dollar", u"dollars", u"euro", u"euros", u"pound", u"pounds",
        u"cent", u"cents", u"bucks"};
    return set;
}

// No "march" and no "may": both are everyday verbs.
const WordSet& dateWords()
{
    static const WordSet set{u"monday", u"tuesday", u"wednesday", u"thursday", u"friday",
        u"saturday", u"sunday", u"mondays", u"tuesdays", u"wednesdays", u"thursdays", u"fridays",
        u"saturdays", u"sundays", u"january", u"february", u"april", u"june", u"july", u"august",
        u"september", u"october", u"november", u"december", u"today", u"tomorrow", u"tonight",
        u"yesterday"};
    return set;
}

// Words allowed directly after bare digits. Any other word there, unless it is a date word, leaves
// the number alone.
const WordSet& timeFollowWords()
{
    static const WordSet set{u"on", u"this", u"next", u"tomorrow", u"today", u"tonight", u"and",
        u"or", u"then", u"for", u"with", u"in", u"sharp", u"please", u"if", u"so", u"but",
        u"instead", u"works"};
    return set;
}

const WordSet& eventPronouns()
{
    static const WordSet set{u"you", u"me", u"us", u"them", u"him", u"her"};
    return set;
}

// Consulted only for bare digits with hour 1 or 2, where "128" could be a tempo as well as 1:28.
// "session" is also an event word, so it can both support a time and, at these hours, veto it.
const WordSet& musicWords()
{
    static const WordSet set{u"track", u"tracks", u"song", u"songs", u"beat", u"beats", u"loop",
        u"loops", u"mix", u"session", u"groove", u"metronome", u"click", u"drums", u"remix",
        u"record", u"recorded", u"recording", u"tempo", u"bpm", u"kick", u"snare", u"bass",
        u"synth", u"vocal", u"vocals"};
    return set;
}

const WordSet& settingVerbs()
{
    static const WordSet set{u"set", u"keep", u"adjust", u"hold", u"leave"};
    return set;
}

const WordSet& settingObjects()
{
    static const WordSet set{u"it", u"this", u"that"};
    return set;
}

const WordSet& stateVerbs()
{
    static const WordSet set{u"is", u"was", u"stays", u"remains"};
    return set;
}

const WordSet& eventWords()
{
    static const WordSet set{u"meet", u"meeting", u"meetings", u"call", u"calls", u"talk", u"chat",
        u"sync", u"standup", u"lunch", u"dinner", u"breakfast", u"brunch", u"coffee",
        u"appointment", u"appointments", u"schedule", u"scheduled", u"reschedule", u"rescheduled",
        u"book", u"booked", u"reservation", u"interview", u"flight", u"lands", u"land", u"arrive",
        u"arrives", u"arriving", u"leave", u"leaves", u"leaving", u"depart", u"departs", u"pick",
        u"class", u"session", u"webinar", u"deadline", u"follow-up", u"followup", u"see", u"visit",
        u"show", u"doors", u"service", u"pickup", u"dropoff", u"remind", u"reminder", u"alarm",
        u"wake"};
    return set;
}

// --- Token forms ------------------------------------------------------------------------------

std::u16string normalised(std::u16string_view token)
{
    return DeterministicFormat::wordForm(token);
}

// True when the token carries no outer punctuation. A mark inside a spoken time, as in "five,
// thirty", separates two numbers and must stop the match.
bool isClean(std::u16string_view token)
{
    return bareForm(token) == token;
}

// Gives token.size() when the token has no letter or digit, so leadingMarks then returns the whole
// token.
std::size_t firstAlphanumericIndex(std::u16string_view token)
{
    std::size_t at = 0;
    while (at < token.size() && !text::isAlphanumeric(text::codePointAt(token, at)))
        at = text::nextCodePointIndex(token, at);
    return at;
}

std::u16string_view leadingMarks(std::u16string_view token)
{
    return token.substr(0, firstAlphanumericIndex(token));
}

// A token made only of marks is returned whole, as leadingMarks does too. Joining both results is
// therefore right only for tokens with a letter or digit.
std::u16string_view trailingMarks(std::u16string_view token)
{
    std::size_t end = token.size();
    while (end > 0 && !text::isAlphanumeric(text::codePointBefore(token, end)))
        end = text::previousCodePointIndex(token, end);
    if (end == 0)
        return token;
    return token.substr(end);
}

bool isSentenceMark(char16_t c)
{
    return c == u'.' || c == u'?' || c == u'!';
}

// Closing marks are peeled off first so that a full stop inside them still ends the sentence. A
// token that is nothing but closing marks does not end one.
bool isSentenceEndToken(const std::u16string& token)
{
    if (DeterministicFormat::isBreakToken(token))
        return true;
    std::u16string_view rest = token;
    while (!rest.empty() && DeterministicFormat::isCloser(rest.front()))
        rest.remove_prefix(1);
    while (!rest.empty() && DeterministicFormat::isCloser(rest.back()))
        rest.remove_suffix(1);
    return !rest.empty() && isSentenceMark(rest.back());
}

// A preposition with a sentence mark on it belongs to the sentence before, so it says nothing
// about the number that follows.
bool isTimePreposition(const std::u16string& token)
{
    return timePrepositions().contains(normalised(token)) && !token.empty() && !isSentenceMark(token.back());
}

// "3rd", "21st" (any suffix with any number from 1 to 31), or a day, month or day word.
bool isDateWord(const std::u16string& word)
{
    if (dateWords().contains(word))
        return true;
    std::size_t digits = 0;
    while (digits < word.size() && word[digits] >= u'0' && word[digits] <= u'9')
        ++digits;
    // Stopping at two digits also keeps the sum below from overflowing.
    if (digits == 0 || digits > 2)
        return false;
    int value = 0;
    for (std::size_t k = 0; k < digits; ++k)
        value = value * 10 + (word[k] - u'0');
    if (value < 1 || value > 31)
        return false;
    std::u16string_view suffix = std::u16string_view(word).substr(digits);
    return suffix == u"st" || suffix == u"nd" || suffix == u"rd" || suffix == u"th";
}

template <typename Table>
std::optional<int> lookup(const Table& table, const std::u16string& word)
{
    auto it = table.find(word);
    if (it == table.end())
        return std::nullopt;
    return it->second;
}

// Base-10 ASCII digits within int range.
std::optional<int> smallInteger(std::u16string_view digits)
{
    if (!text::isAllAsciiDigits(digits))
        return std::nullopt;
    int value = 0;
    for (char16_t c : digits) {
        // Both builtins return true when the result does not fit an int. The dotted form puts no
        // limit on the digits before the dot, so a long run can get here.
        if (__builtin_mul_overflow(value, 10, &value) || __builtin_add_overflow(value, c - u'0', &value))
            return std::nullopt;
    }
    return value;
}

struct TimeContext {
    std::vector<std::u16string> sentence; // nearest first, without the word just before the time
    // Set when the neighbours suggest a measurement or a setting. It overrules a preposition and
    // the bare-digit test, but not a following "am" or "pm".
    bool blocked = false;
};

// The bare digits after "at" are a time only in a sentence about an appointment on a named day.
bool shouldConvertCompactTime(const Tokens& tokens, std::size_t at, int hour, const Tokens& out, const TimeContext& context)
{
    if (context.blocked || out.empty())
        return false;
    // Only a plain "at" will do. The other prepositions count for spoken words but not for digits.
    if (text::lowercased(out.back()) != u"at")
        return false;
    const std::u16string& token = tokens[at];
    // "5.30" fails here because of its dot, so the dotted form is converted only before "am" or
    // "pm".
    if (!leadingMarks(token).empty() || !text::isAllAsciiDigits(bareForm(token)))
        return false;
    for (char16_t c : trailingMarks(token))
        if (c != u',' && c != u'.' && c != u'?' && c != u'!')
            return false;

    // The word before "at" must name an event, a person or a date: "meeting at 530", "call me at
    // 530", "Friday at 530". It is empty when "at" opens the output, and then nothing matches.
    std::u16string wordBeforeAt = out.size() >= 2 ? normalised(out[out.size() - 2]) : std::u16string();
    if (!eventWords().contains(wordBeforeAt) && !eventPronouns().contains(wordBeforeAt) && !isDateWord(wordBeforeAt))
        return false;

    // The rest of the sentence after the digits, including the token that ends it. It stays empty
    // when the digits themselves end the sentence.
    std::vector<std::u16string> lookahead;
    if (!isSentenceEndToken(token)) {
        for (std::size_t k = at + 1; k < tokens.size(); ++k) {
            if (DeterministicFormat::isBreakToken(tokens[k]))
                break;
            lookahead.push_back(normalised(tokens[k]));
            if (isSentenceEndToken(tokens[k]))
                break;
        }
    }
    // The next word must fit after a time, so in "at 530 Main" the digits stay as they are.
    if (!lookahead.empty() && !timeFollowWords().contains(lookahead.front()) && !isDateWord(lookahead.front()))
        return false;

    std::vector<std::u16string> words = context.sentence;
    words.insert(words.end(), lookahead.begin(), lookahead.end());
    if (std::ranges::none_of(words, isDateWord))
        return false;
    // A pronoun or date before "at" is weaker than an event word, so the event must then appear
    // elsewhere. "call me at 530 tomorrow" passes: "tomorrow" is the date and "call" the event.
    if (!eventWords().contains(wordBeforeAt)
        && std::ranges::none_of(words, [](const auto& w) { return eventWords().contains(w); }))
        return false;
    // "session at 330 tomorrow" is accepted here, while "session at 120 tomorrow" goes on to the
    // music check and is refused.
    if (hour >= 3)
        return true;
    return std::ranges::none_of(words, [](const auto& w) { return musicWords().contains(w); });
}

} // namespace

std::optional<ClockTime> parseCompactTime(std::u16string_view token)
{
    std::u16string bare = bareForm(token);
    std::optional<int> hour;
    std::optional<int> minute;
    // A dot must split the token into exactly two pieces with two minute digits: "5.30" gives 5
    // and 30, "5.3" nothing.
    if (bare.find(u'.') != std::u16string::npos) {
        std::vector<std::u16string> pieces = text::split(bare, u".");
        if (pieces.size() != 2 || pieces[1].size() != 2 || pieces[0].empty())
            return std::nullopt;
        hour = smallInteger(pieces[0]);
        minute = smallInteger(pieces[1]);
    } else {
        if ((bare.size() != 3 && bare.size() != 4) || !text::isAllAsciiDigits(bare))
            return std::nullopt;
        // The last two digits are the minutes and the one or two before them the hour, so "530"
        // gives 5:30 and "0930" gives 9:30.
        std::u16string_view digits = bare;
        hour = smallInteger(digits.substr(0, digits.size() - 2));
        minute = smallInteger(digits.substr(digits.size() - 2));
    }
    // This turns away numbers that merely have the right length: "1345" has hour 13 and "575" has
    // minute 75.
    if (!hour || !minute || *hour < 1 || *hour > 12 || *minute < 0 || *minute > 59)
        return std::nullopt;
    return ClockTime{*hour, *minute};
}

// Tries the longer readings before the single minute word. In the other order "five twenty five"
// would end as 5:20 with a stray "five". The shape alone proves nothing, so callers must check the
// context.
std::optional<SpokenTimeMatch> matchSpokenTime(const Tokens& tokens, std::size_t at)
{
    if (at >= tokens.size())
        return std::nullopt;
    if (auto compact = parseCompactTime(tokens[at]))
        return SpokenTimeMatch{compact->hour, compact->minute, 1, SpokenTimeMatch::Kind::compactDigits};

    if (at + 1 >= tokens.size() || !isClean(tokens[at]))
        return std::nullopt;
    auto hour = lookup(spokenHourWords(), normalised(tokens[at]));
    if (!hour)
        return std::nullopt;
    const std::u16string& nextToken = tokens[at + 1];
    std::u16string next = normalised(nextToken);
    bool hasThird = at + 2 < tokens.size();
    auto words = SpokenTimeMatch::Kind::spokenWords;

    // "seven oh five" gives 7:05 over three tokens. Without a digit word after "oh" no later
    // branch matches either.
    if ((next == u"oh" || next == u"o") && hasThird && isClean(nextToken)) {
        if (auto digit = lookup(spokenDigitWords(), normalised(tokens[at + 2])))
            return SpokenTimeMatch{*hour, *digit, 3, words};
    }
    // "five thirty-five" covers two tokens: the second splits into 30 and 5, giving 5:35. Trailing
    // marks are allowed because this token ends the time.
    if (next.find(u'-') != std::u16string::npos && leadingMarks(nextToken).empty()) {
        std::vector<std::u16string> pieces;
        for (auto& piece : text::split(next, u"-"))
            if (!piece.empty())
                pieces.push_back(std::move(piece));
        if (pieces.size() == 2) {
            auto decade = lookup(spokenDecadeWords(), pieces[0]);
            auto digit = lookup(spokenDigitWords(), pieces[1]);
            if (decade && digit)
                return SpokenTimeMatch{*hour, *decade + *digit, 2, words};
        }
    }
    // The tens word must be free of marks to join the next digit. "five twenty, five" therefore
    // falls through and is read as 5:20, with the last "five" left over.
    if (auto decade = lookup(spokenDecadeWords(), next); decade && isClean(nextToken) && hasThird) {
        if (auto digit = lookup(spokenDigitWords(), normalised(tokens[at + 2])))
            return SpokenTimeMatch{*hour, *decade + *digit, 3, words};
    }
    if (auto minute = lookup(spokenMinuteWords(), next); minute && leadingMarks(nextToken).empty())
        return SpokenTimeMatch{*hour, *minute, 2, words};
    return std::nullopt;
}

Tokens formatSpokenTimes(const Tokens& tokens)
{
    // A single token has no neighbours, so nothing could show that it is a time.
    if (tokens.size() < 2)
        return tokens;
    Tokens out;
    out.reserve(tokens.size());
    std::size_t i = 0;
    while (i < tokens.size()) {
        auto match = matchSpokenTime(tokens, i);
        if (!match) {
            out.push_back(tokens[i]);
            ++i;
            continue;
        }
        std::size_t end = i + match->length;
        const std::u16string& last = tokens[end - 1];
        std::u16string before = out.empty() ? std::u16string() : normalised(out.back());

        bool prepositionBefore = !out.empty() && isTimePreposition(out.back());
        bool endsSentence = !last.empty() && isSentenceMark(last.back());
        bool numberedNounBefore = !out.empty() && numberedNounWords().contains(before);
        std::u16string after = end < tokens.size() ? normalised(tokens[end]) : std::u16string();
        bool meridiemAfter = !endsSentence && !numberedNounBefore && end < tokens.size() && meridiemWords().contains(after);

        TimeContext context;
        // Starts one word before the end of the output, since the word directly before the time is
        // judged separately, and runs back to the nearest sentence end.
        if (out.size() >= 2) {
            for (std::size_t k = out.size() - 1; k > 0; --k) {
                const std::u16string& token = out[k - 1];
                if (isSentenceEndToken(token))
                    break;
                context.sentence.push_back(normalised(token));
            }
        }
        // Unlike context.sentence, this includes the word directly before the time and does not
        // stop at sentence ends.
        std::vector<std::u16string> recent; // nearest first
        for (std::size_t k = out.size(); k > 0 && recent.size() < 4; --k)
            recent.push_back(normalised(out[k - 1]));
        const std::u16string* r2 = recent.size() >= 2 ? &recent[1] : nullptr;
        const std::u16string* r3 = recent.size() >= 3 ? &recent[2] : nullptr;
        // The four cases in order: "at five thirty hertz", "threshold at five thirty", "threshold
        // is at five thirty", and "lower the gain and set it at five thirty", where "it" needs a
        // parameter named earlier in the sentence. A non-null r3 implies a non-null r2.
        context.blocked = (end < tokens.size() && measureUnitWords().contains(after))
            || (r2 && audioParameterWords().contains(*r2))
            || (r3 && audioParameterWords().contains(*r3) && stateVerbs().contains(*r2))
            || (r3 && settingVerbs().contains(*r3) && settingObjects().contains(*r2)
                && std::ranges::any_of(context.sentence, [](const auto& w) { return audioParameterWords().contains(w); }));

        bool convert = match->kind == SpokenTimeMatch::Kind::spokenWords
            ? meridiemAfter || (prepositionBefore && !context.blocked)
            : meridiemAfter || shouldConvertCompactTime(tokens, i, match->hour, out, context);
        // Only one token is copied, not the whole match, because a time may start inside it. In
        // "two ten thirty pm" the shape 2:10 is refused, and the next step finds 10:30 before
        // "pm".
        if (!convert) {
            out.push_back(tokens[i]);
            ++i;
            continue;
        }
        // Marks before the first token and after the last one are kept. Minutes are written digit
        // by digit so that 5 becomes "05".
        std::u16string time(leadingMarks(tokens[i]));
        time += std::u16string(text::fromUtf8(std::to_string(match->hour)));
        time += u':';
        time += static_cast<char16_t>(u'0' + match->minute / 10);
        time += static_cast<char16_t>(u'0' + match->minute % 10);
        time += trailingMarks(last);
        out.push_back(std::move(time));
        // Steps over the covered tokens only. A following "am" or "pm" is not part of the match
        // and is copied in its own turn.
        i = end;
    }
    return out;
}

} // namespace sayloft
