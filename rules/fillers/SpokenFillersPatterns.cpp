/*
 * Keeps the text of each expression next to an accessor that compiles it on the first call and
 * holds the pointer in a static local, so later calls skip the cache lookup. In the patterns that
 * need a next word, it stands in a lookahead: the caller can read it, but it is not part of the
 * match and can serve as the previous word of the following match.
 */
#include "rules/fillers/SpokenFillersPatterns.h"

#include "text/RegexCache.h"

namespace sayloft::SpokenFillers {
namespace {

const icu::RegexPattern* compiled(std::u16string_view pattern)
{
    return DeterministicFormat::regex(pattern);
}

} // namespace

std::u16string_view fillerCueRegexPattern()
{
    // The comma is consumed, so in "Well, like, you know, yes" the match ", like," leaves "you
    // know," without a mark in front, and the count is 1.
    return u"(?i)(?:^|[,.!?\u2026\\n]\\s*)(?:like|you know),";
}

std::u16string_view conjunctionLikeRegexPattern()
{
    // The lookbehind keeps "also like," from matching at its "so". The interjections need the text
    // start, a newline, or a mark and exactly one blank before them. In "but like, you know, we
    // left" everything up to "we" is matched.
    return u"(?<![\\p{L}\\p{N}'\u2019])((?i:but|so|and|or|because|cuz|plus|then)"
           u"|(?:(?<=^)|(?<=[.!?,][ \\t])|(?<=\\n))(?i:yeah|okay|ok|well))"
           u"[ \\t]+(?i:like),[ \\t]+(?:(?i:you know|like),[ \\t]+)*(?=(\\S+))";
}

std::u16string_view quantityStartRegexPattern()
{
    // The closing word boundary keeps "tent" from passing as "ten", and "a" counts only with a
    // quantity noun after it.
    return u"^(?i:[$\u20AC\u00A3]?\\d[\\d,.]*%?"
           u"|(?:a|an)[ \\t]+(?:hundred|thousand|million|couple|few|dozen|hour|minute|second|week|day|month|year|bit|half)"
           u"|one|two|three|four|five|six|seven|eight|nine|ten|eleven|twelve|thirteen|fourteen|fifteen|sixteen"
           u"|seventeen|eighteen|nineteen|twenty|thirty|forty|fifty|sixty|seventy|eighty|ninety|hundred|thousand"
           u"|dozen|half|couple|few|several)\\b";
}

std::u16string_view leadingFillerRegexPattern()
{
    // The first filler is matched with its capital only; those after it may have any case.
    return u"(?:^|(?<=[.!?\u2026][ \\t])|(?<=\\n))(?:Like|You know)(?:,[ \\t]+(?i:like|you know))*,[ \\t]+(?=(\\S+))";
}

// The interjected and trailing patterns start a match only where a word starts or where the
// previous match ended: a match that fails at a word's start fails inside the word too, so the
// matches are the same, and one long word is not rescanned from each of its units.
std::u16string_view interjectedFillerRegexPattern()
{
    // In "well, like, you know, sure" group 2 is ", like, you know". It includes the first comma
    // but not the last, and the single-filler test in the decisions relies on that.
    return u"(?:(?<![^\\s,])|\\G)"
           u"([^\\s,]+)(,[ \\t]+(?i:(?:like|you know)(?:,[ \\t]+(?:like|you know))*)),[ \\t]+(?=(\\S+)([ \\t]*))";
}

std::u16string_view trailingFillerRegexPattern()
{
    // A question mark is not in the lookahead, so "you know?" stays.
    return u"(?:(?<![^\\s,])|\\G)([^\\s,]+),[ \\t]+(?i:(?:like|you know)(?:,[ \\t]+(?:like|you know))*)(?=[.!\u2026])";
}

std::u16string_view romanNumeralRegexPattern()
{
    // Tests letters only, not whether they form a valid numeral.
    return u"^[IVXivx]+[.,!?]?$";
}

std::u16string_view listLabelRegexPattern()
{
    return u"^(?:[A-Z]|[IVXivx]+)[.,!?;:]?$";
}

std::u16string_view sentenceEndRegexPattern()
{
    // A mark needs a blank behind it, a newline does not.
    return u"(?:[.!?\u2026][ \\t]+|\\n[ \\t]*)$";
}

std::u16string_view fillerAtEndRegexPattern()
{
    // A comma does not close the clause, so "like," fails here.
    return u"(?i)^(?:like|you know)(?:[.!?\u2026;:\"'\u201D\u2019)\\]]|[ \\t]*$)";
}

const icu::RegexPattern* fillerCueRegex()
{
    static const icu::RegexPattern* const pattern = compiled(fillerCueRegexPattern());
    return pattern;
}

const icu::RegexPattern* conjunctionLikeRegex()
{
    static const icu::RegexPattern* const pattern = compiled(conjunctionLikeRegexPattern());
    return pattern;
}

const icu::RegexPattern* quantityStartRegex()
{
    static const icu::RegexPattern* const pattern = compiled(quantityStartRegexPattern());
    return pattern;
}

const icu::RegexPattern* leadingFillerRegex()
{
    static const icu::RegexPattern* const pattern = compiled(leadingFillerRegexPattern());
    return pattern;
}

const icu::RegexPattern* interjectedFillerRegex()
{
    static const icu::RegexPattern* const pattern = compiled(interjectedFillerRegexPattern());
    return pattern;
}

const icu::RegexPattern* trailingFillerRegex()
{
    static const icu::RegexPattern* const pattern = compiled(trailingFillerRegexPattern());
    return pattern;
}

const icu::RegexPattern* romanNumeralRegex()
{
    static const icu::RegexPattern* const pattern = compiled(romanNumeralRegexPattern());
    return pattern;
}

const icu::RegexPattern* listLabelRegex()
{
    static const icu::RegexPattern* const pattern = compiled(listLabelRegexPattern());
    return pattern;
}

const icu::RegexPattern* sentenceEndRegex()
{
    static const icu::RegexPattern* const pattern = compiled(sentenceEndRegexPattern());
    return pattern;
}

const icu::RegexPattern* fillerAtEndRegex()
{
    static const icu::RegexPattern* const pattern = compiled(fillerAtEndRegexPattern());
    return pattern;
}

} // namespace sayloft::SpokenFillers
