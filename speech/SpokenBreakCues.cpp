/*
 * Finds "new paragraph" among the words and puts a full stop on the word before it, unless one of
 * the tests says to leave the words alone. It edits its own copy of `cues` and returns it. Both
 * `cues.marks` and `protectedWords` are indexed unchecked, so each needs an entry per word.
 */
#include "speech/SpokenBreakCues.h"

#include "rules/punctuation/SpokenPunctuation.h"
#include "speech/PauseMarks.h"
#include "speech/SpokenMarkWords.h"

#include <cstddef>
#include <string>

namespace sayloft::WrittenForm {
namespace {

std::u16string key(std::string_view word)
{
    return std::u16string(word.begin(), word.end());
}

} // namespace

CueMarks spokenBreakCues(const std::vector<std::string_view>& words, const std::vector<bool>& protectedWords, CueMarks cues)
{
    const auto continuesAsNoun = [&](std::size_t i) {
        // The formatter's own tests: "new paragraph of ...", "a new paragraph" stay words.
        return i < words.size()
            && SpokenPunctuation::continuesBreakWordsAsNoun(key(words[i]), i + 1 < words.size() ? key(words[i + 1]) : u"");
    };
    // Starts at 1 because the mark goes on the word before "new"; a leading "new paragraph" has no
    // sentence to end.
    for (std::size_t i = 1; i + 1 < words.size(); ++i) {
        if (words[i] != "new" || words[i + 1] != "paragraph" || continuesAsNoun(i + 2))
            continue;
        if (protectedWords[i - 1] || protectedWords[i] || !canEndClause(words[i - 1])
            || SpokenPunctuation::breakNounLeadWords().contains(key(words[i - 1]))
            || isSpokenMark(words[i - 1]))
            continue;
        cues.marks[i - 1] = WordMark::fullStop;
        // Clears any mark between "new" and "paragraph", so the pair stays unbroken.
        cues.marks[i] = WordMark::none;
    }
    return cues;
}

} // namespace sayloft::WrittenForm
