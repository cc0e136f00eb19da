// The resolver's frame: limits, the fixpoint of passes, one pass over the seventeen rules and
// the rule loop every rule runs in.
#include "rules/corrections/SpokenCorrections.h"

#include <algorithm>
#include <memory>

#include <unicode/uchar.h>

#include "rules/common/SpokenCorrectionsRegex.h"
#include "rules/corrections/SpokenCorrectionsRules.h"
#include "rules/corrections/SpokenCorrectionsStarts.h"
#include "text/DictationTextSafety.h"
#include "text/RegexMatch.h"
#include "text/Text.h"
#include "text/TextRange.h"

namespace sayloft::SpokenCorrections {

// False only when the text certainly has no protected span. Spans come from quotes, backticks,
// e-mail addresses ("@"), web addresses (a scheme's "://", "www", or a top-level domain: a dot
// before two letters), domains with a path (the same dot) and mentions of words ("the word
// um", "the names are ..."). Recomputing the spans after every replacement is the resolver's
// main cost on long texts; this skips it when it cannot matter.
bool mayHaveProtectedSpans(std::u16string_view text)
{
    for (std::size_t index = 0; index < text.size(); ++index) {
        switch (text[index]) {
        case u'`':
        case u'"':
        case u'\u201C':
        case u'\u2018':
        case u'@':
            return true;
        case u'\'':
            if (index == 0 || !text::isLetter(text::codePointBefore(text, index)))
                return true;
            break;
        case u':':
            if (index + 1 < text.size() && text[index + 1] == u'/')
                return true;
            break;
        case u'.': {
            const std::size_t next = index + 1;
            if (next < text.size() && text::isLetter(text::codePointAt(text, next))) {
                const std::size_t second = text::nextCodePointIndex(text, next);
                if (second < text.size() && text::isAlphanumeric(text::codePointAt(text, second)))
                    return true;
            }
            break;
        }
        default:
            break;
        }
    }
    static const std::u16string mentionsAndHosts =
        uR"re((?i)www|\b(?:words|phrases|expressions|labels|commands|options|values|choices|names|buttons|terms|tokens|sounds|word|term|token|sound|label)\s)re";
    const icu::RegexPattern* pattern = regex(mentionsAndHosts);
    return !pattern || finds(pattern, text);
}

namespace {

bool wholeTextIsLiteral(std::u16string_view text)
{
    std::size_t pieceStart = 0;
    for (std::size_t index = 0; index <= text.size(); ++index) {
        if (index == text.size() || text[index] == u'.' || text[index] == u'!' || text[index] == u'?'
            || text[index] == u'\n') {
            if (isLiteralContext(text.substr(pieceStart, index - pieceStart)))
                return true;
            pieceStart = index + 1;
        }
    }
    static const std::u16string verbatim = uR"re((?i)\b(?:verbatim|exactly|as written|word for word)\b)re";
    static const std::u16string announcedAfter =
        uR"re((?i)\b(?:text|transcript|quote|quotation|wording|excerpt|passage|statement|message|dialogue|script|record)\b[^.!?\n]{0,80}\b(?:follows?|below|next|unchanged|begins?|starts?)\b)re";
    static const std::u16string announcedBefore =
        uR"re((?i)\b(?:here is|here['’]s|this is|below is|following is|copy|transcribe|quote|read)\b[^.!?\n]{0,80}\b(?:text|transcript|quote|quotation|wording|excerpt|passage|statement|message|dialogue|script|record)\b)re";
    return contains(verbatim, text) || contains(announcedAfter, text) || contains(announcedBefore, text);
}

// Every rule pattern holds a cue (soft, firm, pause, bare "no", or a rule's own "make it",
// "wait, I mean", ". actually") and each of them puts one of the prefilter's words, with the
// edges it asks for, into the match. So while a text has no prefilter match, no rule can match
// it: a pass over it changes nothing and records nothing.
bool hasCueWord(std::u16string_view text)
{
    const icu::RegexPattern* prefilter = regex(cuePrefilterPattern());
    return !prefilter || finds(prefilter, text);
}

// A replacement can create a protected span only near itself: every sign that
// mayHaveProtectedSpans looks for spans a few units (a word such as "expressions" and the
// characters around it), well inside this margin.
constexpr std::size_t spanSignReach = 64;

// The current text of a pass and what is known about it. A replacement changes the text in one
// place, so these facts are updated there instead of rescanning a long text after every one.
class PassText {
public:
    explicit PassText(std::u16string_view input)
        : text_(input)
        , hasCue_(hasCueWord(text_))
    {
    }

    const std::u16string& text() const { return text_; }

    // False only when no rule can match the text. Checked again after a replacement only when
    // asked, since a full scan per replacement would make long texts quadratic.
    bool hasCue()
    {
        if (cueUnknown_) {
            hasCue_ = hasCueWord(text_);
            cueUnknown_ = false;
        }
        return hasCue_;
    }
    // The last answer of hasCue(), which stays true until a replacement is checked.
    bool mayHaveCue() const { return hasCue_; }

    const TextRanges& protectedRanges()
    {
        if (!spans_) {
            if (!mayHaveSpans_)
                mayHaveSpans_ = mayHaveProtectedSpans(text_);
            spans_ = *mayHaveSpans_ ? DictationTextSafety::protectedRanges(text_) : TextRanges{};
        }
        return *spans_;
    }

    void replace(std::size_t start, std::size_t length, std::u16string_view replacement)
    {
        text_.replace(start, length, replacement);
        spans_.reset();
        cueUnknown_ = true;
        if (mayHaveSpans_ == false) {
            // The text had no sign of a span, so a new sign must lie near the replacement, or
            // after a run of combining marks that a word edge looks across. Edges of the window
            // can only add a needless true.
            const std::size_t from = start > spanSignReach ? start - spanSignReach : 0;
            const std::size_t to = std::min(text_.size(), afterMarks(start + replacement.size()) + spanSignReach);
            mayHaveSpans_ = mayHaveProtectedSpans(std::u16string_view(text_).substr(from, to - from));
        } else {
            mayHaveSpans_.reset();
        }
    }

private:
    // The first index at or after `index` that is not a combining mark or format character.
    std::size_t afterMarks(std::size_t index) const
    {
        while (index < text_.size()) {
            const char32_t character = text::codePointAt(text_, index);
            if (!u_hasBinaryProperty(static_cast<UChar32>(character), UCHAR_GRAPHEME_EXTEND)
                && u_charType(static_cast<UChar32>(character)) != U_FORMAT_CHAR)
                break;
            index = text::nextCodePointIndex(text_, index);
        }
        return index;
    }

    std::u16string text_;
    std::optional<TextRanges> spans_; // computed when a match first needs them
    std::optional<bool> mayHaveSpans_; // unknown until spans are first needed
    bool hasCue_;
    bool cueUnknown_ = false;
};

// The next search position after a skipped match: one code point on, never inside a pair.
std::size_t positionAfter(std::u16string_view text, std::size_t start)
{
    std::size_t next = start + 1;
    if (next < text.size() && U16_IS_LEAD(text[start]) && U16_IS_TRAIL(text[next]))
        ++next;
    return next;
}

struct CompiledPattern {
    const icu::RegexPattern* pattern = nullptr; // absent when it did not compile
    const StartShape* shape = nullptr;
    std::vector<std::u16string> requiredWords;
};

// One rule (one pattern of it) over the current text, spending budget on every search.
void runRule(const Rule& rule, const icu::RegexPattern& pattern, const CompiledPattern& compiled,
    const PassInputs& inputs, PassText& current, int& budget, FormatEdits& edits)
{
    const std::u16string& text = current.text();
    const StartShape* shape = compiled.shape;
    for (const std::u16string& word : compiled.requiredWords) {
        if (!text::mayContainIgnoringCase(text, word)) {
            // The one search would find nothing; it costs its unit all the same.
            --budget;
            return;
        }
    }
    std::size_t position = 0;
    icu::UnicodeString input(false, text.data(), static_cast<int32_t>(text.size()));
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::RegexMatcher> matcher(pattern.matcher(input, status));
    if (U_FAILURE(status) || !matcher)
        return;
    matcher->useTransparentBounds(true);
    matcher->useAnchoringBounds(false);
    const int32_t groups = matcher->groupCount();

    while (true) {
        --budget;
        if (position > text.size())
            break;
        // Without a cue word the search below finds nothing; it still costs its unit.
        if (!current.mayHaveCue())
            break;
        if (!findMatchFrom(*matcher, shape, text, position))
            break;
        const auto start = static_cast<std::size_t>(matcher->start(status));
        const auto end = static_cast<std::size_t>(matcher->end(status));
        if (U_FAILURE(status))
            break;

        std::optional<std::u16string> replacement;
        if (!intersectsAny(TextRange{start, end - start}, current.protectedRanges())) {
            std::vector<std::ptrdiff_t> bounds;
            bounds.reserve(static_cast<std::size_t>(groups + 1) * 2);
            for (int32_t group = 0; group <= groups; ++group) {
                bounds.push_back(matcher->start(group, status));
                bounds.push_back(matcher->end(group, status));
            }
            if (U_FAILURE(status))
                break;
            const RuleMatch match(text, std::move(bounds));
            replacement = rule.handler(match, inputs);
            if (replacement && *replacement == match.matched())
                replacement.reset();
        }

        if (!replacement) {
            position = positionAfter(text, start);
        } else {
            edits.push_back(FormatEdit{rule.identifier, text.substr(start, end - start), *replacement});
            current.replace(start, end - start, *replacement);
            position = start + replacement->size();
            input.setTo(false, text.data(), static_cast<int32_t>(text.size()));
            matcher->reset(input);
            matcher->useTransparentBounds(true);
            matcher->useAnchoringBounds(false);
        }
        if (budget <= 0)
            break;
    }
}

// The compiled patterns of every rule with their start shapes, in table order, looked up once:
// a pass would otherwise hash each long pattern text again. An absent pattern is looked up
// again on every pass.
const std::vector<std::vector<CompiledPattern>>& rulePatterns()
{
    static const std::vector<std::vector<CompiledPattern>> compiled = [] {
        std::vector<std::vector<CompiledPattern>> table;
        for (const Rule& rule : rules()) {
            std::vector<CompiledPattern> patterns;
            for (const std::u16string& pattern : rule.patterns)
                patterns.push_back(CompiledPattern{regex(pattern), startShapeOf(pattern), requiredWordsOf(pattern)});
            table.push_back(std::move(patterns));
        }
        return table;
    }();
    return compiled;
}

} // namespace

std::u16string applyPass(std::u16string_view input, bool capitalizeFirst, FormatEdits& edits, int budget)
{
    PassText current(input);
    if (!current.hasCue())
        return current.text();
    PassInputs inputs;
    inputs.capitalizeFirst = capitalizeFirst;
    inputs.commaCueRegex = regex(commaCueRegexPattern());
    inputs.strongCueRegex = regex(strongCueRegexPattern());
    inputs.wholeTextIsLiteral = wholeTextIsLiteral(current.text());

    const std::vector<Rule>& table = rules();
    const auto& compiled = rulePatterns();
    for (std::size_t index = 0; index < table.size(); ++index) {
        const Rule& rule = table[index];
        for (std::size_t run = 0; run < rule.patterns.size(); ++run) {
            // Once no cue word is left, every remaining search would find nothing.
            if (budget <= 0 || !current.hasCue())
                return current.text();
            const icu::RegexPattern* pattern = compiled[index][run].pattern;
            if (!pattern)
                pattern = regex(rule.patterns[run]);
            if (!pattern)
                continue;
            inputs.run = run;
            runRule(rule, *pattern, compiled[index][run], inputs, current, budget, edits);
        }
    }
    return current.text();
}

const std::vector<Rule>& rules()
{
    static const std::vector<Rule> all = [] {
        std::vector<Rule> table;
        for (auto family : {repeatedLeadRules, scheduleRules, amountRules, countRules, prepositionRules,
                 unitRules, labeledNumberRules, typedValueRules, nameRules}) {
            for (Rule& rule : family())
                table.push_back(std::move(rule));
        }
        return table;
    }();
    return all;
}

std::u16string apply(std::u16string_view text, bool capitalizeFirst, FormatEdits& edits)
{
    const std::u16string input(text);
    if (text.size() > maximumCharacters && text::graphemeCount(text) > maximumCharacters)
        return input;
    constexpr auto cueLimit = static_cast<std::size_t>(maximumCues);
    if (regex::numberOfMatches(regex(cuePattern()), text, cueLimit) > cueLimit)
        return input;
    if (const icu::RegexPattern* prefilter = regex(cuePrefilterPattern()))
        if (!finds(prefilter, text))
            return input;

    std::u16string current = input;
    for (int pass = 0; pass < maximumPasses; ++pass) {
        std::u16string next = applyPass(current, capitalizeFirst, edits, passMatchBudget);
        if (next == current)
            break;
        current = std::move(next);
    }

    if (capitalizeFirst && current != input && text::startsWithUppercase(input) && text::startsWithLowercase(current))
        current = text::capitalizedFirstLetter(current);
    return current;
}

} // namespace sayloft::SpokenCorrections
