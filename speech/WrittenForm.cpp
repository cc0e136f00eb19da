/*
 * Turns recognised words into one punctuated, capitalised string. Number words are rewritten
 * first, and the resulting tokens fix the indexes that marks, capitals and protection flags share.
 * Pause marks and a closing full stop come next, then a chain of cue passes hands the marks on.
 * The finished marks cut the tokens into sentences, which settles question marks and sentence
 * capitals before the pieces are joined.
 */
#include "speech/WrittenForm.h"

#include "speech/CountHomophones.h"
#include "speech/CueCapitals.h"
#include "speech/CountedItemCues.h"
#include "speech/EmailCues.h"
#include "speech/PauseMarks.h"
#include "speech/QuestionLeads.h"
#include "speech/SequenceWordCues.h"
#include "speech/SpokenBreakCues.h"
#include "speech/SpokenAddressSpans.h"
#include "speech/WrittenCapitals.h"
#include "speech/WrittenNumbers.h"

#include <cstddef>
#include <string_view>

namespace sayloft::WrittenForm {
namespace {

// A sentence asks when it, or one of its clauses after a comma, opens as a question
// ("Hello Susan, did you get my email?").
bool asks(const std::vector<std::string_view>& words, const std::vector<WordMark>& marks, std::size_t start, std::size_t end)
{
    if (opensQuestion(words, start, end))
        return true;
    for (std::size_t i = start; i + 1 < end; ++i)
        if (marks[i] == WordMark::comma && opensQuestionAfterComma(words, i + 1, end))
            return true;
    return false;
}

// The views point into the tokens' own strings, so the tokens must outlive the result unchanged.
std::vector<std::string_view> spellings(const std::vector<WordSegment>& tokens)
{
    std::vector<std::string_view> words;
    words.reserve(tokens.size());
    for (const auto& token : tokens)
        words.emplace_back(token.word);
    return words;
}

} // namespace

std::string compose(const std::vector<WordSegment>& spoken, const ProperNounList& names)
{
    if (spoken.empty())
        return {};
    const auto spokenProtected = spokenAddressWords(spellings(spoken));
    const auto numbers = writtenNumbers(mendCountHomophones(spoken, spokenProtected), spokenProtected);
    // Indexes now count tokens, not spoken words: "nine a m" is three words but one token, "9
    // a.m.", so spokenProtected no longer lines up and the returned flags replace it.
    const auto& tokens = numbers.tokens;
    const auto& protectedWords = numbers.protectedTokens;
    const std::size_t n = tokens.size();
    const auto words = spellings(tokens);

    CueMarks cues { pauseMarks(tokens, protectedWords), std::vector<bool>(n, false) };
    // The utterance ends a sentence, unless it stops inside an address or on a word that was
    // cut off ("send it to the").
    if (!protectedWords[n - 1] && canEndClause(words[n - 1]))
        cues.marks[n - 1] = WordMark::fullStop;
    cues = spokenBreakCues(words, protectedWords, std::move(cues));
    cues = sequenceWordCues(words, protectedWords, std::move(cues));
    cues = countedItemCues(words, protectedWords, std::move(cues));
    cues = letteredItemCues(words, protectedWords, std::move(cues));
    cues = emailCues(words, protectedWords, names, std::move(cues));
    const auto& marks = cues.marks;

    std::vector<bool> sentenceStarts(n, false);
    std::vector<bool> questions(n, false); // per sentence end
    std::size_t start = 0;
    // With six tokens and full stops at 2 and 5, sentences start at 0 and 3. The last token closes
    // its sentence even without a full stop, but then it gets no question mark.
    for (std::size_t i = 0; i < n; ++i) {
        if (marks[i] != WordMark::fullStop && i + 1 < n)
            continue;
        sentenceStarts[start] = true;
        questions[i] = marks[i] == WordMark::fullStop && asks(words, marks, start, i + 1);
        start = i + 1;
    }

    auto written = cueCapitals(writtenCapitals(words, sentenceStarts, protectedWords, names), cues.capitals, names);
    // Matched against the lowercase spellings in words, since "March" in written would not be
    // recognised.
    const auto months = monthsInDates(words);
    for (std::size_t i = 0; i < n; ++i)
        if (months[i] && !protectedWords[i] && written[i][0] >= 'a' && written[i][0] <= 'z')
            written[i][0] = static_cast<char>(written[i][0] - 'a' + 'A');
    std::string out;
    for (std::size_t i = 0; i < n; ++i) {
        if (i > 0)
            out.push_back(' ');
        out += written[i];
        // A question mark still follows a token's own point, giving "9 a.m.?".
        if (marks[i] == WordMark::comma)
            out.push_back(',');
        else if (marks[i] == WordMark::fullStop && (questions[i] || !written[i].ends_with('.')))
            out.push_back(questions[i] ? '?' : '.'); // "9 a.m." ends a sentence with its own point
    }
    return out;
}

} // namespace sayloft::WrittenForm
