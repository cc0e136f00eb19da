#include "speech/SpokenBreakCues.h"

#include "rules/punctuation/SpokenPunctuation.h"
#include "speech/PauseMarks.h"
#include "speech/SpokenMarkWords.h"

#include <array>
#include <cstddef>
#include <string>

namespace sayloft::WrittenForm {
namespace {

// Words that make "new paragraph" after them a noun: "another new paragraph", "each new paragraph".
constexpr std::array<std::string_view, 6> determiners { "another", "this", "that", "each", "every", "one" };

} // namespace

CueMarks spokenBreakCues(const std::vector<std::string_view>& words, const std::vector<bool>& protectedWords, CueMarks cues)
{
    const auto continuesAsNoun = [&](std::size_t i) {
        // The formatter's own test: "new paragraph of ..." stays words.
        return i < words.size()
            && SpokenPunctuation::breakContinuationWords().contains(std::u16string(words[i].begin(), words[i].end()));
    };
    for (std::size_t i = 1; i + 1 < words.size(); ++i) {
        if (words[i] != "new" || words[i + 1] != "paragraph" || continuesAsNoun(i + 2))
            continue;
        if (protectedWords[i - 1] || protectedWords[i] || !canEndClause(words[i - 1]) || isOneOf(words[i - 1], determiners)
            || isSpokenMark(words[i - 1]))
            continue;
        cues.marks[i - 1] = WordMark::fullStop;
        cues.marks[i] = WordMark::none;
    }
    return cues;
}

} // namespace sayloft::WrittenForm
