/*
 * Judges from the leading words of a span whether it opens a question, by exact lookup in small
 * lower-case lists, so the words must arrive in lower case. `opensQuestion` tries a joined
 * question word, then a bare one, then an auxiliary, and looks at most three words past the first.
 * `opensQuestionAfterComma` runs the same test and then takes back one kind of match.
 */
#include "speech/QuestionLeads.h"

#include "speech/WordLists.h"

#include <algorithm>
#include <array>

namespace sayloft::WrittenForm {
namespace {

constexpr std::array<std::string_view, 9> questionWords {
    "what", "when", "where", "who", "whom", "whose", "why", "how", "which",
};

// Question words already joined to their verb.
constexpr std::array<std::string_view, 16> questionWordContractions {
    "what's", "when's", "where's", "who's", "why's", "how's", "what're", "where're", "who're",
    "how're", "what'll", "who'll", "where'd", "what'd", "how'd", "who'd",
};

constexpr std::array<std::string_view, 22> auxiliaries {
    "is", "are", "was", "were", "am", "do", "does", "did", "can", "could", "will", "would",
    "should", "shall", "may", "might", "must", "have", "has", "had", "isn't", "aren't",
};

constexpr std::array<std::string_view, 12> negatedAuxiliaries {
    "don't", "doesn't", "didn't", "can't", "couldn't", "won't", "wouldn't", "shouldn't",
    "wasn't", "weren't", "haven't", "hasn't",
};

constexpr std::array<std::string_view, 9> subjectPronouns {
    "i", "you", "we", "they", "he", "she", "it", "there", "someone",
};

// Subjects that follow a form of "be" ("is the meeting", "was that"): after "do" or "can" they
// would make a command a question ("do the dishes").
constexpr std::array<std::string_view, 9> beSubjects {
    "the", "this", "that", "these", "those", "your", "my", "our", "their",
};

constexpr std::array<std::string_view, 6> beForms { "is", "are", "was", "were", "isn't", "aren't" };

bool isAuxiliary(std::string_view word)
{
    return isOneOf(word, auxiliaries) || isOneOf(word, negatedAuxiliaries);
}

} // namespace

bool opensQuestion(const std::vector<std::string_view>& words, std::size_t start, std::size_t end)
{
    // An `end` past the last word is cut back, and an empty span is no question.
    end = std::min(end, words.size());
    if (start >= end)
        return false;
    const auto first = words[start];
    // Past the span this gives an empty view, which is in none of the lists, so the lookups below
    // need no bounds checks.
    const auto at = [&](std::size_t offset) {
        return start + offset < end ? words[start + offset] : std::string_view();
    };
    if (isOneOf(first, questionWordContractions))
        return true;
    if (isOneOf(first, questionWords)) {
        if (end - start == 1)
            return true; // "why?"
        // Must come before the search for an auxiliary: in "what i can do" the loop would find
        // "can" at offset 2 and call the clause a question.
        if (isOneOf(at(1), subjectPronouns))
            return false;
        // "when does", "what time is", "how many people are"
        for (std::size_t offset = 1; offset <= 3; ++offset)
            if (isAuxiliary(at(offset)))
                return true;
        return false;
    }
    if (isAuxiliary(first)) {
        const auto subject = at(1);
        if (isOneOf(subject, subjectPronouns))
            return true;
        return isOneOf(first, beForms) && isOneOf(subject, beSubjects);
    }
    return false;
}

bool opensQuestionAfterComma(const std::vector<std::string_view>& words, std::size_t start, std::size_t end)
{
    end = std::min(end, words.size());
    if (start >= end || !opensQuestion(words, start, end))
        return false;
    // "is the timeline" passes the first test through `beSubjects`, but "the" is no pronoun, so it
    // is refused here; "is it" still passes. Spans that open with a question word are unaffected,
    // since none of those is an auxiliary.
    return !(isAuxiliary(words[start]) && (start + 1 >= end || !isOneOf(words[start + 1], subjectPronouns)));
}

} // namespace sayloft::WrittenForm
