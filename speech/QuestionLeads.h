#pragma once
// Whether a sentence is a question, from its first words: a question word followed by a verb
// ("when does", "what time is", "how was") or an inverted auxiliary followed by its subject
// ("can you", "do you", "is it", "are there"). A question word directly followed by a subject
// opens a clause, not a question ("when I get home", "what I mean"). Pure functions; any thread.
#include <cstddef>
#include <string_view>
#include <vector>

namespace sayloft::WrittenForm {

// True when the words from `start` up to `end` (exclusive) open a question.
bool opensQuestion(const std::vector<std::string_view>& words, std::size_t start, std::size_t end);

// The same test for a clause after a comma, where a form of "be" followed by a noun phrase
// continues a statement ("the second thing, is the timeline") rather than asking: only a
// question word or an auxiliary followed by a pronoun opens a question there.
bool opensQuestionAfterComma(const std::vector<std::string_view>& words, std::size_t start, std::size_t end);

} // namespace sayloft::WrittenForm
