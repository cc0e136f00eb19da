/*
 * Joins a sentence that only names a topic to the one after it, so that "About the trip. You need
 * a visa." becomes "About the trip, you need a visa." One part recognises the lead and returns the
 * index of its closing token; the join loop then checks that the next sentence opens and reads
 * like a clause. Both sides must pass before anything is changed. Edits are made in place and the
 * number of tokens stays the same, so indexes found earlier remain valid.
 */
#include "rules/repair/SentenceRepairTopicLead.h"

#include "rules/repair/SentenceRepairIntroClause.h"
#include "rules/punctuation/SpokenPunctuation.h"

#include <algorithm>

namespace sayloft::SentenceRepair {
namespace {

// isGreetingLead from the start of the sentence holding end, to end. A comma after the greeting
// word cancels the greeting, so the walk back to the sentence start gives up two tokens before
// the nearest comma instead of crossing a long run of commas for every candidate.
bool isGreetingLeadEndingAt(Index end, const Tokens& tokens)
{
    Index floor = -1;
    bool sawComma = false;
    // Starts before end, so the comma that closes the greeting itself is not counted as one inside
    // it.
    Index k = end - 1;
    for (; k >= 0; --k) {
        const std::u16string_view token = tokenAt(k, tokens);
        if (endsSentence(token))
            break;
        // With a comma at index 7 the floor is 5: token 6 is still passed, and the walk gives up
        // at 5 unless that token ends a sentence, which is tested first.
        if (sawComma && k <= floor)
            return false;
        if (!sawComma && endsWith(token, u",")) {
            sawComma = true;
            floor = k - 2;
        }
    }
    // If the walk ran off the front, k is -1 and the greeting is taken to start at 0.
    return isGreetingLead(k + 1, end, tokens);
}

// Whether a topic lead may start at i: the start of the list or of a sentence, or right after
// a greeting and its comma ("Hi Sam, about the trip.").
bool startsLeadSentence(Index i, const Tokens& tokens)
{
    if (i == 0)
        return true;
    const std::u16string_view before = tokenAt(i - 1, tokens);
    if (isBreak(before) || endsWith(before, u"!") || endsWithSingleFullStop(before))
        return true;
    return endsWith(before, u",") && isGreetingLeadEndingAt(i - 1, tokens);
}

// The number of tokens of the first lead phrase that matches at i; 0 for none.
std::size_t matchedLeadPhraseLength(Index i, const Tokens& tokens)
{
    for (const std::vector<std::u16string>& phrase : topicLeadPhrases()) {
        bool matches = true;
        for (std::size_t w = 0; w < phrase.size() && matches; ++w) {
            const Index k = i + static_cast<Index>(w);
            matches = keyAt(k, tokens) == phrase[w];
            // No punctuation inside the phrase: only its last word may carry a mark.
            if (matches && w + 1 < phrase.size()) {
                // Stops "As, for" from matching, while a mark on "for" itself is left to the
                // caller.
                matches = endsWithLetter(tokenAt(k, tokens));
            }
        }
        if (matches)
            return phrase.size();
    }
    return 0;
}

} // namespace

// The first match wins. No phrase here is the start of another, so the order makes no difference;
// a longer phrase that begins with an existing one would have to be placed before it.
const std::vector<std::vector<std::u16string>>& topicLeadPhrases()
{
    static const std::vector<std::vector<std::u16string>> phrases = {
        {u"about"},
        {u"regarding"},
        {u"concerning"},
        {u"as", u"for"},
        {u"as", u"to"},
        {u"as", u"far", u"as"},
        {u"as", u"regards"},
        {u"with", u"regard", u"to"},
        {u"with", u"regards", u"to"},
        {u"in", u"regard", u"to"},
        {u"in", u"regards", u"to"},
        {u"with", u"respect", u"to"},
        {u"with", u"reference", u"to"},
        {u"in", u"reference", u"to"},
        {u"in", u"relation", u"to"},
        {u"in", u"terms", u"of"},
        {u"on", u"the", u"subject", u"of"},
        {u"on", u"the", u"topic", u"of"},
        {u"on", u"the", u"matter", u"of"},
        {u"speaking", u"of"},
        {u"when", u"it", u"comes", u"to"},
    };
    return phrases;
}

// Verbs that often take "about". One of them shortly before a sentence opening with "About"
// suggests that this sentence completes the previous one and is not a lead for the next.
const WordSet& aboutVerbWords()
{
    static const WordSet set = WordSet{u"ask", u"asks", u"asked", u"asking", u"tell", u"tells", u"told",
        u"telling", u"talk", u"talks", u"talked", u"talking", u"remind", u"reminds", u"reminded", u"warn",
        u"warned", u"inform", u"informed", u"update", u"updated", u"email", u"emailed", u"text", u"texted",
        u"call", u"called", u"ping", u"pinged", u"contact", u"contacted", u"brief", u"briefed", u"quiz",
        u"question", u"complain", u"complained", u"think", u"thinking", u"thought", u"know", u"knew", u"hear",
        u"heard", u"learn", u"learned", u"worry", u"worried", u"forget", u"forgot", u"care", u"cared", u"speak",
        u"spoke", u"chat", u"chatted"};
    return set;
}

// Compared with the first word of the next sentence and also with its part before an apostrophe,
// so "we" covers "we're" as well.
const WordSet& clauseStarterWords()
{
    static const WordSet set = WordSet{u"we", u"you", u"it", u"they", u"he", u"she", u"there", u"here",
        u"this", u"that", u"these", u"those", u"the", u"a", u"an", u"my", u"our", u"your", u"their", u"his",
        u"her", u"its", u"some", u"all", u"both", u"each", u"every", u"everything", u"everyone", u"nothing",
        u"no", u"please", u"just", u"so", u"unfortunately", u"fortunately", u"hopefully", u"honestly",
        u"basically", u"currently", u"right", u"can", u"could", u"would", u"will", u"do", u"did", u"does",
        u"is", u"are", u"should", u"let's", u"let", u"what", u"how", u"when", u"where", u"why", u"which",
        u"who", u"one", u"most", u"only", u"also", u"now"};
    return set;
}

// Returns the index of the token with the closing full stop, or nothing when any test fails. The
// cheap tests on length and punctuation run before the word-by-word grammar checks.
std::optional<Index> topicLeadSentenceEnd(Index i, const Tokens& tokens)
{
    const Index count = tokenCount(tokens);
    if (i < 0 || i >= count)
        return std::nullopt;
    // The phrase is matched before the sentence-start test: it rules out nearly every index
    // cheaply, while the greeting test may walk back over a long sentence.
    const std::size_t phraseLength = matchedLeadPhraseLength(i, tokens);
    if (phraseLength == 0 || !startsLeadSentence(i, tokens))
        return std::nullopt;
    const Index s = i + static_cast<Index>(phraseLength);
    if (s >= count)
        return std::nullopt;

    Words rest;
    std::optional<Index> end;
    for (Index k = s; k < count && !end; ++k) {
        const std::u16string_view token = tokenAt(k, tokens);
        if (isBreak(token) || SpokenPunctuation::breakMarker(k, tokens))
            return std::nullopt;
        std::u16string key = normalizedWord(token);
        // A token with no word in it, such as a lone dash, rules out the lead.
        if (key.empty())
            return std::nullopt;
        rest.push_back(std::move(key));
        // A lead may have at most eight words after its phrase; the limit also keeps the scan
        // short when no full stop follows.
        if (rest.size() > 8)
            return std::nullopt;
        const char16_t last = lastUnit(token);
        // Only a single full stop may close the lead. A comma, another mark or a run of full stops
        // means the text is already punctuated in some other way.
        if (last == u'?' || last == u'!' || last == u'\u2026' || last == u';' || last == u':' || last == u','
            || endsWith(token, u".."))
            return std::nullopt;
        if (last == u'.')
            end = k;
    }
    // The tokens ran out before a full stop, so there is no sentence end to turn into a comma.
    if (!end)
        return std::nullopt;

    // Bare "about" can also mean "roughly" or finish the previous sentence, so it has to pass
    // extra tests that the other phrases skip.
    if (keyAt(i, tokens) == u"about" && phraseLength == 1) {
        if (rest.size() < 2 || startsWithNumber(rest[0]))
            return std::nullopt; // "About 5 minutes."
        if (i >= 1 && endsWith(tokenAt(i - 1, tokens), u".")) {
            // Looks at no more than the four tokens before the lead and never past the start of
            // their sentence. With the lead at index 4, tokens 0 to 3 are checked.
            const Index from = std::max(i - 4, sentenceStartIndex(i - 1, tokens));
            for (Index k = from; k <= i - 1; ++k) {
                if (aboutVerbWords().contains(keyAt(k, tokens)))
                    return std::nullopt; // "I talked to him. About the budget."
            }
        }
    }
    for (std::size_t k = 0; k < rest.size(); ++k) {
        const std::u16string& word = rest[k];
        // A finite verb or contraction makes the lead a clause of its own, which a comma should
        // not join to another.
        if (finiteClauseWords().contains(word) || endsWithContraction(word))
            return std::nullopt;
        if (k == 0)
            continue;
        const std::u16string& before = rest[k - 1];
        // A pronoun in the middle usually starts a clause, as in "the trip we planned"; after a
        // preposition, as in "the plan for us", it is only an object.
        if (pronounWords().contains(word) && !prepositionWords().contains(before))
            return std::nullopt;
        // A determiner later in the lead starts a second noun phrase, which needs a preposition or
        // linking word before it. The first word is exempt, so "about the trip" passes.
        if (determinerWords().contains(word) && !quantifierLinkWords().contains(before)
            && !prepositionWords().contains(before))
            return std::nullopt;
    }
    return end;
}

Tokens joinTopicLeadSentences(Tokens tokens)
{
    const Index count = tokenCount(tokens);
    Index i = 0;
    while (i < count) {
        const std::optional<Index> end = topicLeadSentenceEnd(i, tokens);
        if (!end) {
            ++i;
            continue;
        }
        // First token of the sentence that would take the lead in.
        const Index j = *end + 1;
        if (j >= count || isBreakAt(j, tokens) || SpokenPunctuation::breakMarker(j, tokens)
            || !startsWithLetter(tokenAt(j, tokens))) {
            ++i;
            continue;
        }
        Words next;
        // Collects the next sentence up to its end mark or a break, so a verb in a later sentence
        // can't count as evidence for this one.
        for (Index k = j; k < count; ++k) {
            const std::u16string_view token = tokenAt(k, tokens);
            if (isBreak(token))
                break;
            std::u16string key = normalizedWord(token);
            if (!key.empty())
                next.push_back(std::move(key));
            if (endsWithSentenceMark(token))
                break;
        }
        // A one-word sentence such as "Thanks." is no main clause to attach a lead to.
        if (next.size() < 2) {
            ++i;
            continue;
        }
        const std::u16string& first = next[0];
        // With no apostrophe, find gives npos, and min turns that into the full length, so head is
        // then the whole word.
        const std::u16string_view head = std::u16string_view(first).substr(0, std::min(first.find(u'\''), first.size()));
        const bool opensClause = first == u"i" || startsWith(first, u"i'") || clauseStarterWords().contains(first)
            || clauseStarterWords().contains(head) || imperativeVerbWords().contains(first);
        if (!opensClause) {
            ++i;
            continue;
        }
        // A likely opening word is not enough: "The red one." starts like a clause, so a finite
        // verb or contraction is looked for as well.
        bool join = std::any_of(next.begin(), next.end(), [](const std::u16string& word) {
            return finiteClauseWords().contains(word) || endsWithContraction(word);
        });
        // Other accepted evidence is an imperative at the start, or "you" or "it" with at least
        // two more words: "You need a visa." has four words and passes.
        join = join || imperativeVerbWords().contains(first)
            || ((first == u"you" || first == u"it") && next.size() > 2);
        if (!join) {
            ++i;
            continue;
        }
        std::u16string& closing = tokens[static_cast<std::size_t>(*end)];
        // topicLeadSentenceEnd accepts only a token ending in exactly one full stop, so removing
        // one unit takes off that mark and nothing else.
        closing.pop_back();
        closing += u',';
        tokens[static_cast<std::size_t>(j)] = lowercasingFirstLetter(tokens[static_cast<std::size_t>(j)]);
        // Goes on from the joined sentence itself, whose first token now follows a comma rather
        // than a full stop.
        i = j;
    }
    return tokens;
}

} // namespace sayloft::SentenceRepair
