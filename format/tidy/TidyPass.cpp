#include "format/tidy/TidyPass.h"

#include "format/tidy/SingleWordDictation.h"
#include "rules/repair/CasingDecisions.h"
#include "rules/repair/HesitationComma.h"
#include "rules/repair/SentenceRepair.h"
#include "rules/fillers/SpokenFillerWords.h"
#include "rules/literals/SpokenLiterals.h"
#include "rules/punctuation/SpokenPunctuation.h"
#include "rules/literals/SpokenTimes.h"
#include "text/DictationTextSafety.h"
#include "text/Text.h"
#include "text/TokenTests.h"

#include <cstddef>
#include <optional>

namespace sayloft::DeterministicFormat {
namespace {

// --- Character tests on whole characters (grapheme clusters) ---------------------------------

bool isOneOf(std::u16string_view character, std::u16string_view units)
{
    return character.size() == 1 && units.find(character[0]) != std::u16string_view::npos;
}

bool startsWithCharacter(std::u16string_view token, char16_t c)
{
    const std::u16string_view first = text::firstCharacter(token);
    return first.size() == 1 && first[0] == c;
}

bool endsWithCharacter(std::u16string_view token, char16_t c)
{
    const std::u16string_view last = text::lastCharacter(token);
    return last.size() == 1 && last[0] == c;
}

bool hasWordToken(const Tokens& tokens)
{
    for (const std::u16string& token : tokens) {
        if (!isBreakToken(token))
            return true;
    }
    return false;
}

bool endsSentence(std::u16string_view token)
{
    return endsWithTerminalPunctuation(token);
}

bool isHesitation(std::u16string_view token)
{
    const std::u16string w = wordForm(token);
    return !w.empty() && hesitationWords().contains(w);
}

// The first letter exists and is lower-case.
bool startsWithLowercaseLetter(std::u16string_view token)
{
    const std::optional<std::u16string> letter = firstLetter(token);
    return letter && text::isLowercase(text::firstCodePoint(*letter));
}

// --- Step 2: a lone web address ---------------------------------------------------------------

bool holdsSpaceTabOrLineFeed(std::u16string_view text)
{
    return text.find_first_of(u" \t\n") != std::u16string_view::npos;
}

std::u16string withoutTrailingAddressPunctuation(std::u16string_view text)
{
    while (!text.empty() && isOneOf(text::lastCharacter(text), u".,!?;:"))
        text.remove_suffix(text::lastCharacter(text).size());
    return std::u16string(text);
}

// --- Step 4: break placeholders and tokens ----------------------------------------------------

// A run of two or more line feeds becomes a paragraph break, a single one a line break.
Tokens splitIntoTokens(std::u16string_view trimmed)
{
    const std::u16string unified = text::replacingAll(trimmed, u"\r\n", u"\n");
    std::u16string spaced;
    spaced.reserve(unified.size() + 16);
    for (std::size_t i = 0; i < unified.size();) {
        if (unified[i] != u'\n') {
            spaced += unified[i++];
            continue;
        }
        std::size_t end = i;
        while (end < unified.size() && unified[end] == u'\n')
            ++end;
        spaced += u' ';
        spaced += end - i >= 2 ? paragraphBreakToken : lineBreakToken;
        spaced += u' ';
        i = end;
    }
    return text::splitAtSpacesAndTabs(spaced);
}

// --- Step 5: first token pass -----------------------------------------------------------------

struct FirstPassResult {
    Tokens kept;
    bool hesitationAtSentenceBoundary = false;
};

// The longest run of ".", "!", "?" and "…" ending the token.
std::u16string_view sentenceMarkTrail(std::u16string_view token)
{
    std::size_t start = token.size();
    while (start > 0) {
        const char16_t c = token[start - 1];
        if (c != u'.' && c != u'!' && c != u'?' && c != u'\u2026')
            break;
        --start;
    }
    return token.substr(start);
}

void dropTrailingCommasAndSemicolons(std::u16string& token)
{
    while (!token.empty() && (token.back() == u',' || token.back() == u';'))
        token.pop_back();
}

// A dropped hesitation hands its sentence mark to the word before it, and may take the comma
// that only set it off ("I was, um, going").
void dropHesitation(const Tokens& tokens, std::size_t i, FirstPassResult& state)
{
    Tokens& kept = state.kept;
    const std::u16string& t = tokens[i];
    if (!kept.empty() && endsSentence(kept.back()))
        state.hesitationAtSentenceBoundary = true;
    const std::u16string_view trail = sentenceMarkTrail(t);
    if (kept.empty() || isBreakToken(kept.back()))
        return;
    std::u16string& last = kept.back();
    if (!trail.empty()) {
        if (!endsSentence(last)) {
            dropTrailingCommasAndSemicolons(last);
            last += trail;
        }
        state.hesitationAtSentenceBoundary = true;
        return;
    }
    if (last.empty() || last.back() != u',')
        return;
    const std::u16string p = wordForm(last);
    if (!(SpokenFillers::functionWords().contains(p) || quantifierWords().contains(p)) || commaKeepingWords().contains(p))
        return;
    // A break token before the comma's word is no word.
    const std::u16string pp = kept.size() >= 2 && !isBreakToken(kept[kept.size() - 2]) ? wordForm(kept[kept.size() - 2]) : std::u16string();
    if (!keepsCommaBeforeHesitation(tokens, i, p, pp))
        last.pop_back();
}

enum class Repetition { keep, drop, absorbed };

// The immediate repetition of a short word: a stutter unless the words around it show a real
// repetition.
Repetition repeatedWord(const Tokens& tokens, std::size_t i, const std::u16string& w, bool capitalizeFirst, Tokens& kept)
{
    const std::u16string& t = tokens[i];
    const std::u16string& last = kept.back();
    bool s = capitalizeFirst;
    if (kept.size() >= 2) {
        const std::u16string& before = kept[kept.size() - 2];
        s = isBreakToken(before) || endsSentence(before);
    }
    const bool y = (w == u"you" || w == u"it") && !s;
    const bool r = keepsRepeatedPreposition(w, s, kept);

    std::optional<std::size_t> next;
    for (std::size_t j = i + 1; j < tokens.size(); ++j) {
        if (!isHesitation(tokens[j]) || endsSentence(tokens[j])) {
            next = j;
            break;
        }
    }
    if (w == u"you" && next && wordForm(tokens[*next]) == u"know") {
        // "you, you know," is a real "you" followed by the filler "you know".
        if (y || r || endsWithCharacter(tokens[*next], u','))
            return Repetition::keep;
    } else if (y || r) {
        return Repetition::keep;
    }
    if (endsWithCharacter(last, u';') || endsWithCharacter(last, u':'))
        return Repetition::keep;
    const bool ellipsisBeforeLowercase = endsWithEllipsis(last) && startsWithLowercaseLetter(t);
    if (endsSentence(last) && !ellipsisBeforeLowercase)
        return Repetition::keep; // "I saw it. It was"
    if (w != u"the" && w != u"a" && w != u"an" && !s)
        return Repetition::drop;
    const std::u16string_view lastOfT = text::lastCharacter(t);
    if (endsWithCharacter(last, u',') && !lastOfT.empty() && text::isLetter(text::firstCodePoint(lastOfT))) {
        const std::optional<std::u16string> lastFirstLetter = firstLetter(last);
        const bool capital = s && lastFirstLetter && text::isUppercase(text::firstCodePoint(*lastFirstLetter));
        kept.back() = capital ? capitalizingFirstLetter(t) : t; // "The, the dog" gives "The dog"
        return Repetition::absorbed;
    }
    return Repetition::drop;
}

FirstPassResult dropHesitationsAndStutters(const Tokens& tokens, bool capitalizeFirst)
{
    FirstPassResult state;
    state.kept.reserve(tokens.size());
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        const std::u16string& t = tokens[i];
        if (isBreakToken(t)) {
            state.kept.push_back(t);
            continue;
        }
        const std::u16string w = wordForm(t);
        if (!w.empty() && hesitationWords().contains(w)) {
            dropHesitation(tokens, i, state);
            continue;
        }
        const bool repeats = !state.kept.empty() && !isBreakToken(state.kept.back()) && !w.empty()
            && repeatableWords().contains(w) && w == wordForm(state.kept.back());
        if (!repeats || repeatedWord(tokens, i, w, capitalizeFirst, state.kept) == Repetition::keep)
            state.kept.push_back(t);
    }
    return state;
}

// --- Step 11: second token pass ---------------------------------------------------------------

const WordSet& linkingVerbs()
{
    static const WordSet words{u"is", u"was", u"means", u"shows", u"reads", u"says", u"said", u"remains", u"serves",
        u"appears", u"becomes", u"represents", u"functions"};
    return words;
}

const WordSet& reportingVerbs()
{
    static const WordSet words{u"said", u"asked", u"replied", u"answered", u"added", u"continued", u"explained",
        u"whispered", u"shouted", u"yelled", u"wrote", u"noted", u"called"};
    return words;
}

const WordSet& continuingWords()
{
    static const WordSet words{u"as", u"on", u"in", u"for", u"with", u"to", u"from", u"of", u"by", u"before", u"after",
        u"at", u"into", u"onto", u"over", u"under", u"underneath", u"above", u"below", u"beside", u"besides",
        u"between", u"behind", u"beneath", u"beyond", u"near", u"next", u"inside", u"outside", u"across", u"along",
        u"around", u"through", u"throughout", u"toward", u"towards", u"against", u"without", u"within", u"during",
        u"until", u"per", u"via", u"and", u"but", u"or", u"nor", u"so", u"yet", u"because", u"when", u"whenever",
        u"while", u"although", u"though", u"unless", u"since", u"if", u"once", u"whereas", u"where"};
    return words;
}

// A terminal mark followed by one closing quote at the very end ("Stop.\"").
bool endsWithQuotedSentenceMark(std::u16string_view token)
{
    if (token.size() < 2)
        return false;
    const char16_t quote = token[token.size() - 1];
    const char16_t mark = token[token.size() - 2];
    return (quote == u'"' || quote == u'\u201D' || quote == u'\'') && (mark == u'.' || mark == u'!' || mark == u'?');
}

// After a quotation that ends with its own mark, the sentence may go on ("\"Stop.\" he said").
bool sentenceGoesOnAfterQuote(const Tokens& tokens, std::size_t k)
{
    const std::u16string n = wordForm(tokens[k + 1]);
    if (linkingVerbs().contains(n) || continuingWords().contains(n))
        return true;
    return (n == u"he" || n == u"she" || n == u"they") && k + 2 < tokens.size()
        && reportingVerbs().contains(wordForm(tokens[k + 2]));
}

// First character lower-case and a later one upper-case ("iPhone", "eBay").
bool isMixedCase(std::u16string_view bare)
{
    const std::vector<char32_t> points = text::codePoints(bare);
    if (points.empty() || !text::isLowercase(points.front()))
        return false;
    for (std::size_t i = 1; i < points.size(); ++i) {
        if (text::isUppercase(points[i]))
            return true;
    }
    return false;
}

struct CasingState {
    bool insideQuotation = false;
    bool afterAbbreviation = false;
    bool capitalizeNext = false;
    bool atSentenceStart = false;
    bool protectedPlease = false;
};

std::optional<std::u16string> recasedToken(const Tokens& tokens, std::size_t k, const CasingState& state, bool inQuotation)
{
    const std::u16string& t = tokens[k];
    if (isWebAddress(t))
        return std::nullopt;
    const std::u16string w = wordForm(t);
    if (firstPersonWords().contains(w))
        return capitalizingFirstLetter(t);
    if (state.afterAbbreviation)
        return std::nullopt;
    const std::u16string b = bareForm(t);
    if (state.capitalizeNext && !isMixedCase(b))
        return capitalizingFirstLetter(t);
    const bool pleaseStays = w == u"please" && (state.protectedPlease || inQuotation);
    if (functionWords().contains(w) && isCapitalizedWord(b) && !pleaseStays && !continuesCapitalizedTitle(k, tokens))
        return transformingFirstLetter(t, Casing::lower);
    if (!state.capitalizeNext && shouldLowercaseCommandVerb(k, tokens))
        return transformingFirstLetter(t, Casing::lower);
    return std::nullopt;
}

void settleQuotesAndCapitals(Tokens& tokens, bool capitalizeFirst, bool protectedPlease)
{
    CasingState state;
    state.capitalizeNext = capitalizeFirst;
    state.atSentenceStart = capitalizeFirst;
    state.protectedPlease = protectedPlease;
    for (std::size_t k = 0; k < tokens.size(); ++k) {
        const std::u16string t = tokens[k];
        const bool inQuotation = state.insideQuotation || startsWithCharacter(t, u'"') || startsWithCharacter(t, u'\u201C');
        const bool oddQuotes = quoteCharacters(t).size() % 2 == 1;
        if (isBreakToken(t)) {
            state.afterAbbreviation = false;
            state.capitalizeNext = true;
            state.atSentenceStart = true;
        } else if (state.atSentenceStart && (t == u"-" || t == u"*" || t == u"\u2022")) {
            state.afterAbbreviation = false;
        } else {
            if (std::optional<std::u16string> recased = recasedToken(tokens, k, state, inQuotation))
                tokens[k] = std::move(*recased);
            state.afterAbbreviation = isAbbreviation(t);
            bool sentenceStarts = true;
            if (!endsSentence(t))
                sentenceStarts = false;
            else if (endsWithQuotedSentenceMark(t) && k + 1 < tokens.size() && sentenceGoesOnAfterQuote(tokens, k))
                sentenceStarts = !startsWithLowercaseLetter(tokens[k + 1]); // the next word keeps its case
            state.capitalizeNext = sentenceStarts;
            state.atSentenceStart = sentenceStarts;
        }
        if (oddQuotes)
            state.insideQuotation = !state.insideQuotation;
    }
}

// --- Steps 12 and 13: join and final period ---------------------------------------------------

std::u16string joined(const Tokens& tokens)
{
    std::u16string result;
    for (const std::u16string& token : tokens) {
        if (token == lineBreakToken) {
            result += u'\n';
        } else if (token == paragraphBreakToken) {
            result += u"\n\n";
        } else {
            if (!result.empty() && result.back() != u'\n')
                result += u' ';
            result += token;
        }
    }
    return result;
}

bool takesFinalPeriod(const std::u16string& result, const Tokens& tokens, std::u16string_view trimmed, bool atLineStart)
{
    if (!atLineStart)
        return false;
    if (const std::optional<std::size_t> last = lastWordTokenIndex(tokens)) {
        if (isWebAddress(tokens[*last]) || isZipCodeLike(tokens[*last]))
            return false;
    }
    if (SentenceRepair::endsWithDanglingWord(tokens) || endsWithClosingAndSignature(trimmed))
        return false;
    if (!result.empty() && result.back() == u'\n')
        return false;
    const std::optional<std::u16string> meaningful = lastMeaningfulCharacter(result);
    if (!meaningful || isOneOf(*meaningful, u".?!\u2026,:;"))
        return false;
    return containsLetter(result);
}

} // namespace

const WordSet& repeatableWords()
{
    static const WordSet words{u"the", u"a", u"an", u"and", u"i", u"to", u"of", u"it", u"is", u"are", u"was", u"were",
        u"but", u"or", u"my", u"in", u"on", u"he", u"she", u"we", u"they", u"you", u"this", u"with", u"for", u"at",
        u"if", u"as", u"im"};
    return words;
}

namespace {

// Spoken punctuation from index `start` on gives the same tokens as over the whole list: the word
// there is copied through whatever came before it (no mark word, no "new" of a break, no second
// word of a "question mark", "exclamation point" or "new line" pair), so the rewrite after it
// starts from that word either way.
bool punctuationRestartsAt(const Tokens& tokens, std::size_t start)
{
    if (isBreakToken(tokens[start]))
        return false;
    const auto pairOrMarkWord = [](const std::u16string& key) {
        return key == u"new" || key == u"question" || key == u"exclamation"
            || SpokenPunctuation::markWords().contains(key);
    };
    return !pairOrMarkWord(SpokenPunctuation::tokenKey(tokens[start]))
        && (start == 0 || !pairOrMarkWord(SpokenPunctuation::tokenKey(tokens[start - 1])));
}

// The token before the last of the kept tokens once spoken punctuation is applied, or none when
// fewer than two remain. Only the end of the list is rewritten, so a long dictation that repeats
// "on on" is not rewritten whole at every repetition.
std::optional<std::u16string> punctuatedSecondToLast(const Tokens& kept)
{
    for (std::size_t start = kept.size() >= 2 ? kept.size() - 2 : 0; start > 0; --start) {
        if (!punctuationRestartsAt(kept, start))
            continue;
        Tokens tail = SpokenPunctuation::apply(Tokens(kept.begin() + static_cast<std::ptrdiff_t>(start), kept.end()));
        if (tail.size() >= 2)
            return std::move(tail[tail.size() - 2]);
    }
    Tokens punctuated = SpokenPunctuation::apply(kept);
    if (punctuated.size() < 2)
        return std::nullopt;
    return std::move(punctuated[punctuated.size() - 2]);
}

} // namespace

bool keepsRepeatedPreposition(std::u16string_view w, bool sentenceStart, const Tokens& kept)
{
    if ((w != u"on" && w != u"in") || sentenceStart)
        return false;
    // Spoken punctuation may still end the sentence before the first of the two words.
    const std::optional<std::u16string> before = punctuatedSecondToLast(kept);
    if (!before)
        return true;
    return !isBreakToken(*before) && !endsSentence(*before);
}

std::u16string tidy(std::u16string_view text, bool capitalizeFirst, bool atLineStart, bool repairSentences)
{
    const std::u16string trimmed = text::trimmedWhitespace(text);
    if (trimmed.empty())
        return std::u16string(text);

    if (!holdsSpaceTabOrLineFeed(trimmed) && isWebAddress(trimmed))
        return withoutTrailingAddressPunctuation(trimmed);

    if (std::optional<std::u16string> single = normalizeSingleWord(trimmed))
        return std::move(*single);

    // The split tokens die with the first pass: each pass below hands its list on rather than
    // keeping a copy, so a long dictation holds at most two lists at a time.
    FirstPassResult firstPass = dropHesitationsAndStutters(splitIntoTokens(trimmed), capitalizeFirst);
    if (!hasWordToken(firstPass.kept))
        return trimmed;
    Tokens words = std::move(firstPass.kept);

    if (repairSentences) {
        if (firstPass.hesitationAtSentenceBoundary)
            words = SentenceRepair::repairFalseSentenceBreaks(SentenceRepair::mergeIntroClauseSentences(std::move(words)));
        else
            words = SentenceRepair::repairSentenceBoundaries(std::move(words));
    }

    words = SpokenPunctuation::apply(words);
    if (!hasWordToken(words))
        return trimmed;

    words = convertSpokenLiterals(formatSpokenTimes(words));

    bool protectedPlease = false;
    for (const std::u16string& literal : DictationTextSafety::protectedSubstrings(trimmed)) {
        if (text::contains(literal, u"Please"))
            protectedPlease = true;
    }

    settleQuotesAndCapitals(words, capitalizeFirst, protectedPlease);

    std::u16string result = joined(words);
    if (takesFinalPeriod(result, words, trimmed, atLineStart))
        result += u'.';
    return result;
}

} // namespace sayloft::DeterministicFormat
