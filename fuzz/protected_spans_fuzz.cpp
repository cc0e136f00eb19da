// Protected spans and the token tests on arbitrary text: no crash or undefined behaviour, spans
// well-formed, the memo agreeing with a fresh computation, and the linear-time rewrites of the
// span patterns giving exactly the matches of the plain patterns.
#include "FuzzInput.h"

#include "format/tidy/SingleWordDictation.h"
#include "rules/repair/HesitationComma.h"
#include "text/DictationTextSafety.h"
#include "text/RegexCache.h"
#include "text/RegexMatch.h"
#include "text/TokenTests.h"

#include <cstdlib>

namespace {

using namespace sayloft;

void require(bool condition)
{
    if (!condition)
        std::abort();
}

// The literal pattern as designed, and as compiled by the protected spans (keep in step).
const std::u16string plainLiteralPattern = u"(?s)"
    u"(`+).*?(?:\\1|$)"
    u"|\"(?:\\\\.|[^\"\\\\])*(?:\"|$)"
    u"|\u201C(?:\\\\.|[^\u201D\\\\])*(?:\u201D|$)"
    u"|\u2018(?:\\\\.|(?<=\\p{L})\u2019(?=\\p{L})|[^\u2019\\\\])*(?:\u2019|$)"
    u"|(?<!\\p{L})'(?:\\\\.|(?<=\\p{L})'(?=\\p{L})|[^'\\\\])*(?:'(?!\\p{L})|$)"
    u"|https?://[^\\s]+"
    u"|[\\w.+-]+@[\\w.-]+\\.[\\p{L}]{2,}";
const std::u16string linearLiteralPattern = u"(?s)"
    u"(`+).*?(?:\\1|$)"
    u"|\"(?:\\\\.|[^\"\\\\])*+(?:\"|$)"
    u"|\u201C(?:\\\\.|[^\u201D\\\\])*+(?:\u201D|$)"
    u"|\u2018(?:\\\\.|(?<=\\p{L})\u2019(?=\\p{L})|[^\u2019\\\\])*(?:\u2019|$)"
    u"|(?<!\\p{L})'(?:\\\\.|(?<=\\p{L})'(?=\\p{L})|[^'\\\\])*(?:'(?!\\p{L})|$)"
    u"|https?://[^\\s]+"
    u"|(?:(?<![\\w.+-])|\\G)[\\w.+-]+@[\\w.-]+\\.[\\p{L}]{2,}";

std::vector<TextRange> ranges(std::u16string_view pattern, std::u16string_view text)
{
    std::vector<TextRange> result;
    for (const RegexMatch& match : regex::allMatches(pattern, text))
        result.push_back(match.range());
    return result;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const std::u16string text = fuzz::textFrom(data + 1, size - 1, (data[0] & 1) != 0);

    const TextRanges spans = DictationTextSafety::protectedRanges(text);
    for (std::size_t i = 0; i < spans.size(); ++i) {
        require(spans[i].length > 0 && spans[i].end() <= text.size());
        require(i == 0 || spans[i].location > spans[i - 1].end());
    }
    require(DictationTextSafety::computeProtectedRanges(text) == spans);
    require(DictationTextSafety::protectedSubstrings(text).size() == spans.size());

    // Short inputs only: the plain pattern is what is quadratic on hostile input.
    if (text.size() <= 512)
        require(ranges(plainLiteralPattern, text) == ranges(linearLiteralPattern, text));

    const Tokens tokens = text::splitAtSpacesAndTabs(text);
    for (std::size_t i = 0; i < tokens.size() && i < 64; ++i) {
        const std::u16string& token = tokens[i];
        DeterministicFormat::isWebAddress(token);
        DeterministicFormat::isAbbreviation(token);
        DeterministicFormat::isZipCodeLike(token);
        DeterministicFormat::capitalizingFirstLetter(token);
        DeterministicFormat::capitalizedNameEnd(tokens, i);
        DeterministicFormat::keepsCommaBeforeHesitation(tokens, i, token, u"to");
        DeterministicFormat::sentenceOpensWithQuestionWord(tokens, i);
    }
    DeterministicFormat::normalizeSingleWord(text);
    DeterministicFormat::endsWithClosingAndSignature(text);
    return 0;
}
