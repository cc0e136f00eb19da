#include "rules/corrections/SpokenCorrectionsStarts.h"

#include <utility>

#include "rules/corrections/SpokenCorrectionsRules.h"
#include "rules/literals/SpokenNumberWords.h"

namespace sayloft::SpokenCorrections {

namespace {

bool isAsciiDigit(char16_t unit)
{
    return unit >= u'0' && unit <= u'9';
}

bool isAsciiAlphanumeric(char16_t unit)
{
    return isAsciiDigit(unit) || (unit >= u'a' && unit <= u'z') || (unit >= u'A' && unit <= u'Z');
}

char16_t asciiLower(char16_t unit)
{
    return unit >= u'A' && unit <= u'Z' ? static_cast<char16_t>(unit + (u'a' - u'A')) : unit;
}

// Whether a case-insensitive literal `word` can match at `index`. A non-ASCII unit ends the
// test with yes: folding (the long s, the Kelvin sign, ligatures) may make it match.
bool mayBeginWithWord(std::u16string_view text, std::size_t index, std::u16string_view word)
{
    for (std::size_t offset = 0; offset < word.size(); ++offset) {
        if (index + offset >= text.size())
            return false;
        const char16_t unit = text[index + offset];
        if (unit >= 0x80)
            return true;
        if (asciiLower(unit) != word[offset])
            return false;
    }
    return true;
}

std::u16string alternation(const std::vector<std::u16string>& words)
{
    std::u16string joined;
    for (const std::u16string& word : words) {
        if (!joined.empty())
            joined += u'|';
        joined += word;
    }
    return joined;
}

// The first words of a spoken number (units, teens and tens: every branch of the spoken number
// pattern opens with one of them).
const std::vector<std::u16string> numberWords{u"one", u"two", u"three", u"four", u"five", u"six", u"seven",
    u"eight", u"nine", u"ten", u"eleven", u"twelve", u"thirteen", u"fourteen", u"fifteen", u"sixteen",
    u"seventeen", u"eighteen", u"nineteen", u"twenty", u"thirty", u"forty", u"fifty", u"sixty", u"seventy",
    u"eighty", u"ninety"};

// The first words of a time word (every branch of the time-word pattern opens with one of them).
const std::vector<std::u16string> timeWords{u"monday", u"tuesday", u"wednesday", u"thursday", u"friday",
    u"saturday", u"sunday", u"today", u"tomorrow", u"tonight", u"now", u"in the", u"this"};

StartShape wordShape(std::u16string prefix, std::vector<std::u16string> words)
{
    StartShape shape;
    shape.prefix = std::move(prefix);
    shape.words = std::move(words);
    return shape;
}

StartShape digitShape(std::u16string prefix, std::u16string symbols = {}, std::vector<std::u16string> words = {})
{
    StartShape shape = wordShape(std::move(prefix), std::move(words));
    shape.digits = true;
    shape.symbols = std::move(symbols);
    return shape;
}

std::vector<StartShape> buildShapes()
{
    const std::vector<std::u16string> labeledSlotWords{
        u"locker", u"unit", u"room", u"suite", u"gate", u"section", u"lot", u"bay"};
    const std::vector<std::u16string> labelWords{u"room", u"suite", u"gate", u"unit", u"locker", u"lot", u"bay",
        u"section", u"floor", u"extension", u"ext", u"building", u"apartment", u"apt", u"page", u"chapter", u"line",
        u"row", u"seat", u"table", u"desk", u"booth", u"bin", u"shelf", u"slot", u"lane", u"platform", u"dock",
        u"pier", u"terminal", u"zone", u"level"};
    const std::vector<std::u16string> prepositionWords{u"under", u"with", u"at", u"in", u"into", u"onto", u"on",
        u"to", u"from", u"by", u"beside", u"behind", u"inside", u"outside", u"toward", u"towards", u"for"};
    const std::vector<std::u16string> determinerWords{
        u"the", u"a", u"an", u"my", u"your", u"our", u"their", u"his", u"her", u"its"};
    const std::vector<std::u16string> leadWords{u"to", u"from", u"with", u"for", u"about", u"at", u"in", u"is",
        u"was", u"are", u"were", u"be", u"named", u"called", u"as", u"open", u"use", u"review", u"discuss", u"ask",
        u"call", u"email", u"text", u"tell", u"cc", u"copy", u"include", u"invite", u"meet", u"contact", u"ping",
        u"notify", u"thank", u"remind", u"loop in", u"reach out to", u"forward this to", u"send this to",
        u"ask for"};

    std::vector<StartShape> shapes;
    // A number after a blank: rules on amounts, quantities, counts and units.
    shapes.push_back(digitShape(u"(?<!\\S)(" + numberPattern() + u")", u"+-", numberWords));
    shapes.push_back(wordShape(u"(?<!\\S)(" + spokenNumberPattern() + u")", numberWords));
    shapes.push_back(digitShape(uR"re((?<!\S)(\d+(?:,\d{3})*(?:\.\d+)?))re"));
    shapes.push_back(digitShape(uR"re((?<!\S)((?i:\d+|one|two|three|four|five|six|seven|eight|nine|ten)))re", {},
        {u"one", u"two", u"three", u"four", u"five", u"six", u"seven", u"eight", u"nine", u"ten"}));
    // A typed value after a blank.
    shapes.push_back(wordShape(uR"re((?<!\S)((?i:(?:version|revision)[ \t]+\d+(?:\.\d+)*|draft-v\d+(?:\.\d+)*)))re",
        {u"version", u"revision", u"draft-v"}));
    shapes.push_back(wordShape(u"(?<!\\S)(" + timeWordPattern() + u")", timeWords));
    shapes.push_back(digitShape(u"(?<!\\S)(" + clockPattern() + u")"));
    shapes.push_back(digitShape(uR"re((?<!\S)(\d{1,2}(?i:st|nd|rd|th)[ \t]+\p{Lu}[\p{L}]+))re"));
    shapes.push_back(digitShape(uR"re((?<!\S)(\d{1,5}[ \t]+\p{Lu}[\p{L}]+))re"));
    shapes.push_back(digitShape(uR"re((?<!\S)((?:(?i:the)[ \t]+)?\d{1,2}(?i:st|nd|rd|th)))re", {}, {u"the"}));
    shapes.push_back(digitShape(uR"re((?<!\S)(\d{1,4}[A-Z]))re"));
    shapes.push_back(digitShape(uR"re((?<!\S)(\d{1,2}(?::\d{2})?(?:[ \t]*(?i:AM|PM|a\.m\.|p\.m\.))?))re"));
    shapes.push_back(digitShape(u"(?<!\\S)(" + amountPattern() + u")", u"$+-"));
    // A time word after a blank, or after ", say,".
    StartShape schedule = wordShape(
        uR"re((?:(,[ \t]*(?i:say)[ \t]*,)[ \t]+|(?<!\S))()re" + timeWordPattern() + u")", timeWords);
    schedule.symbols = u",";
    shapes.push_back(std::move(schedule));
    // A listed word at a word edge.
    shapes.push_back(wordShape(u"\\b((?i:" + alternation(labeledSlotWords) + u"))", labeledSlotWords));
    shapes.push_back(wordShape(u"\\b((?i:" + alternation(labelWords) + u"))", labelWords));
    shapes.push_back(wordShape(u"\\b((?i:" + alternation(prepositionWords) + u"))", prepositionWords));
    StartShape determiner = wordShape(u"\\b((?:(?i:" + alternation(determinerWords)
            + uR"re()|(?!(?i:let|it|that|there|here|what|who|where|when|why|how|he|she)['’]s\b)\p{Lu}[\p{L}]+['’]s)))re",
        determinerWords);
    determiner.capitals = true;
    shapes.push_back(std::move(determiner));
    // The text's start, or a lead word at a word edge.
    StartShape name = wordShape(u"(^|\\b(?i:" + alternation(leadWords) + u")[ \\t]+)", leadWords);
    name.atTextStart = true;
    shapes.push_back(std::move(name));
    // The text's start, or a blank after a sentence mark or comma.
    StartShape repeatedLead;
    repeatedLead.prefix = uR"re((^|(?<=[.!?,])[ \t]+))re";
    repeatedLead.atTextStart = true;
    repeatedLead.blankAfterMark = true;
    shapes.push_back(std::move(repeatedLead));
    return shapes;
}

} // namespace

const std::vector<StartShape>& startShapes()
{
    static const std::vector<StartShape> shapes = buildShapes();
    return shapes;
}

namespace {

// Whether the pattern is one sequence (no "|" outside every group), so its first element must
// match where a match begins. With `until`, only the part before that index is read, and the
// answer says whether that part leaves no group open.
bool isOneSequence(std::u16string_view pattern, std::size_t until = std::u16string_view::npos)
{
    int depth = 0;
    bool inClass = false;
    for (std::size_t index = 0; index < pattern.size(); ++index) {
        if (index == until)
            return depth == 0 && !inClass;
        const char16_t unit = pattern[index];
        if (unit == u'\\') {
            ++index;
        } else if (inClass) {
            inClass = unit != u']';
        } else if (unit == u'[') {
            inClass = true;
        } else if (unit == u'(') {
            ++depth;
        } else if (unit == u')') {
            if (--depth < 0)
                return false;
        } else if (unit == u'|' && depth == 0) {
            return false;
        }
    }
    return depth == 0 && !inClass;
}

} // namespace

std::vector<std::u16string> requiredWordsOf(std::u16string_view pattern)
{
    // Literal groups that, standing outside every group and unquantified, put the word into
    // every match.
    static const std::vector<std::pair<std::u16string, std::u16string>> literals{
        {u"(?i:make (?:it|that))", u"make"},
    };
    std::vector<std::u16string> words;
    if (!isOneSequence(pattern))
        return words;
    for (const auto& [literal, word] : literals) {
        for (std::size_t at = pattern.find(literal); at != std::u16string_view::npos;
             at = pattern.find(literal, at + 1)) {
            const std::size_t after = at + literal.size();
            const bool quantified = after < pattern.size()
                && std::u16string_view(u"?*+{").find(pattern[after]) != std::u16string_view::npos;
            if (!quantified && at > 0 && pattern[at - 1] != u'\\' && isOneSequence(pattern, at)) {
                words.push_back(word);
                break;
            }
        }
    }
    return words;
}

const StartShape* startShapeOf(std::u16string_view pattern)
{
    if (!isOneSequence(pattern))
        return nullptr;
    for (const StartShape& shape : startShapes()) {
        if (!pattern.starts_with(shape.prefix))
            continue;
        // A quantifier after the lead could make it optional.
        const std::u16string_view rest = pattern.substr(shape.prefix.size());
        if (!rest.empty() && std::u16string_view(u"?*+{").find(rest.front()) != std::u16string_view::npos)
            return nullptr;
        return &shape;
    }
    return nullptr;
}

bool mayStartAt(const StartShape& shape, std::u16string_view text, std::size_t index)
{
    if (index == 0 && shape.atTextStart)
        return true;
    if (index >= text.size())
        return false;
    const char16_t unit = text[index];
    if (unit >= 0x80 || shape.symbols.find(unit) != std::u16string::npos)
        return true;
    if (shape.blankAfterMark && index > 0 && (unit == u' ' || unit == u'\t')) {
        const char16_t before = text[index - 1];
        if (before == u'.' || before == u'!' || before == u'?' || before == u',')
            return true;
    }
    // "(?<!\S)" and "\b" both fail after an ASCII letter or digit, before a letter or digit.
    if (index > 0 && isAsciiAlphanumeric(text[index - 1]))
        return false;
    if (shape.digits && isAsciiDigit(unit))
        return true;
    if (shape.capitals && unit >= u'A' && unit <= u'Z')
        return true;
    for (const std::u16string& word : shape.words)
        if (mayBeginWithWord(text, index, word))
            return true;
    return false;
}

bool findMatchFrom(icu::RegexMatcher& matcher, const StartShape* shape, std::u16string_view text, std::size_t from)
{
    UErrorCode status = U_ZERO_ERROR;
    if (!shape)
        return matcher.find(static_cast<int64_t>(from), status) && U_SUCCESS(status);
    for (std::size_t index = from; index <= text.size(); ++index) {
        // The plain search tries code points, never the second half of a pair.
        if (index > from && index < text.size() && U16_IS_TRAIL(text[index]) && U16_IS_LEAD(text[index - 1]))
            continue;
        if (!mayStartAt(*shape, text, index))
            continue;
        matcher.region(static_cast<int64_t>(index), static_cast<int64_t>(text.size()), status);
        if (U_FAILURE(status))
            return false;
        if (matcher.lookingAt(status))
            return U_SUCCESS(status);
        if (U_FAILURE(status))
            return false;
    }
    return false;
}

} // namespace sayloft::SpokenCorrections
