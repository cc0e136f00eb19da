#include "rules/literals/SpokenZipPhone.h"

#include "text/Text.h"
#include "text/TokenTests.h"

#include <algorithm>

namespace sayloft::DeterministicFormat {

namespace {

constexpr std::size_t zipDigits = 5;
constexpr std::size_t phoneLookBack = 6;
constexpr std::size_t phoneDigits = 10;

bool isSpokenDashWord(const std::u16string& word)
{
    return word == u"dash" || word == u"minus";
}

// A group of ASCII digits, as a recogniser that writes numbers groups them ("555 0142").
bool isDigitGroup(const std::u16string& word, std::size_t longest)
{
    return !word.empty() && word.size() <= longest && text::isAllAsciiDigits(word);
}

// A spoken digit or a group of one to four digits: the pieces a phone number is read from.
bool isPhoneDigitToken(const std::u16string& token)
{
    return singleSpokenDigit(token) || isDigitGroup(wordForm(token), 4);
}

// The output ends inside a run of phone digits (dashes aside): a number read from here would
// drop the run's first digits.
bool continuesDigitRun(const Tokens& output)
{
    for (std::size_t k = output.size(); k > 0; --k) {
        const std::u16string& token = output[k - 1];
        if (isBreakToken(token))
            return false;
        if (!isSpokenDashWord(wordForm(token)))
            return isPhoneDigitToken(token);
    }
    return false;
}

} // namespace

LiteralMatch convertSpokenZipCode(const Tokens& tokens, std::size_t at, const Tokens& context)
{
    // Without a first digit there is nothing to read; checked first because it is cheap.
    if (!singleSpokenDigit(tokens[at]) && !isDigitGroup(wordForm(tokens[at]), zipDigits))
        return std::nullopt;
    std::vector<std::u16string> words;
    for (const auto& token : context)
        words.push_back(wordForm(token));
    bool cue = (words.size() == 2 && words[0] == u"zip" && words[1] == u"code")
        || (!words.empty() && words.back() == u"zipcode");
    if (!cue)
        return std::nullopt;
    std::u16string bare = bareForm(tokens[at]);
    if (text::codePointCount(bare) == zipDigits && text::isAllNumeric(bare))
        return std::nullopt;

    // Spoken digits one by one, or digit groups ("902 10") as a recogniser that writes numbers
    // gives them; groups must make up the whole run, so "12 0 2 1 0" is no ZIP code.
    const bool grouped = !singleSpokenDigit(tokens[at]);
    std::u16string digits;
    std::size_t index = at;
    while (index < tokens.size() && digits.size() < zipDigits) {
        if (auto digit = singleSpokenDigit(tokens[index])) {
            digits.push_back(static_cast<char16_t>(u'0' + *digit));
        } else if (const std::u16string word = wordForm(tokens[index]); grouped && isDigitGroup(word, zipDigits)) {
            digits += word;
        } else {
            break;
        }
        ++index;
    }
    if (digits.size() != zipDigits)
        return std::nullopt;
    if (grouped && index < tokens.size() && isDigitGroup(wordForm(tokens[index]), zipDigits))
        return std::nullopt;
    std::u16string text = leadingPunctuation(tokens[at]) + digits + trailingPunctuation(tokens[index - 1]);
    return LiteralReplacement{{std::move(text)}, index - at};
}

bool hasPhoneContext(const Tokens& output)
{
    std::size_t begin = output.size() > phoneLookBack ? output.size() - phoneLookBack : 0;
    // A break token is a hard boundary: a cue before a new line does not reach the digits.
    for (std::size_t k = output.size(); k > begin; --k) {
        if (isBreakToken(output[k - 1])) {
            begin = k;
            break;
        }
    }
    std::vector<std::u16string> words;
    for (std::size_t k = begin; k < output.size(); ++k)
        words.push_back(wordForm(output[k]));

    if (std::ranges::any_of(words, [](const auto& w) { return w == u"phone" || w == u"call"; }))
        return true;
    auto area = std::ranges::find(words, u"area");
    if (area != words.end() && area + 1 != words.end() && *(area + 1) == u"code")
        return true;
    auto number = std::ranges::find(words, u"number");
    if (number != words.end() && number != words.begin() && *(number - 1) == u"my")
        return true;
    return false;
}

bool isWrittenPhoneNumber(std::u16string_view bare)
{
    std::size_t numbers = 0;
    for (std::size_t at = 0; at < bare.size(); at = text::nextCodePointIndex(bare, at))
        if (text::isNumber(text::codePointAt(bare, at)))
            ++numbers;
    if (numbers != 10 && numbers != 11)
        return false;
    return bare.find(u'-') != std::u16string_view::npos || bare.starts_with(u'+');
}

std::optional<std::u16string> formatPhoneNumber(const std::vector<int>& digits, std::optional<int> countryCode)
{
    if (digits.size() != phoneDigits)
        return std::nullopt;
    std::u16string text;
    if (countryCode) {
        if (*countryCode < 0 || *countryCode > 9)
            return std::nullopt;
        text += u'+';
        text += static_cast<char16_t>(u'0' + *countryCode);
        text += u'-';
    }
    for (std::size_t k = 0; k < digits.size(); ++k) {
        if (digits[k] < 0 || digits[k] > 9)
            return std::nullopt;
        if (k == 3 || k == 6)
            text += u'-';
        text += static_cast<char16_t>(u'0' + digits[k]);
    }
    return text;
}

LiteralMatch convertSpokenPhoneNumber(const Tokens& tokens, std::size_t at, const Tokens& output)
{
    // A number starts with "plus", a dash word or digits; checked before the context because
    // most tokens fail it.
    const std::u16string first = wordForm(tokens[at]);
    bool international = first == u"plus";
    if (!international && !isSpokenDashWord(first) && !isPhoneDigitToken(tokens[at]))
        return std::nullopt;
    if (!hasPhoneContext(output) || continuesDigitRun(output))
        return std::nullopt;
    if (isWrittenPhoneNumber(bareForm(tokens[at])))
        return std::nullopt;
    std::size_t index = international ? at + 1 : at;

    std::vector<int> digits;
    while (index < tokens.size()) {
        if (digits.size() > phoneDigits)
            break;
        std::u16string word = wordForm(tokens[index]);
        if (isSpokenDashWord(word)) {
            ++index;
            continue;
        }
        if (auto digit = singleSpokenDigit(tokens[index])) {
            digits.push_back(*digit);
        } else if (isDigitGroup(word, 4)) {
            for (char16_t c : word)
                digits.push_back(c - u'0');
        } else {
            break;
        }
        ++index;
    }

    std::optional<std::u16string> number;
    if (digits.size() == phoneDigits + 1) {
        if (digits.front() != 1)
            return std::nullopt;
        digits.erase(digits.begin());
        number = formatPhoneNumber(digits, 1);
    } else if (digits.size() == phoneDigits) {
        number = formatPhoneNumber(digits, international ? std::optional<int>(1) : std::nullopt);
    }
    if (!number)
        return std::nullopt;
    std::u16string text = leadingPunctuation(tokens[at]) + *number + trailingPunctuation(tokens[index - 1]);
    return LiteralReplacement{{std::move(text)}, index - at};
}

} // namespace sayloft::DeterministicFormat
