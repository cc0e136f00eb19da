#pragma once
// Topic-lead sentences: "About the budget. We need more money." becomes "About the budget, we
// need more money." when the speaker paused after announcing the topic.
#include "rules/repair/SentenceRepairHelpers.h"

#include <optional>
#include <vector>

namespace sayloft::SentenceRepair {

// The 21 lead phrases in the order they are tried ("about", "regarding", … "when it comes to").
const std::vector<std::vector<std::u16string>>& topicLeadPhrases();
// 56 verbs of speaking and thinking that take "about" ("I talked to him. About the budget.").
const WordSet& aboutVerbWords();
// 65 words that may open the clause after a topic lead.
const WordSet& clauseStarterWords();

// The index of the token whose single period closes a topic-lead sentence starting at i.
std::optional<Index> topicLeadSentenceEnd(Index i, const Tokens& tokens);
// Every topic lead followed by a clause joined to it with a comma; same length, changed in place.
Tokens joinTopicLeadSentences(Tokens tokens);

} // namespace sayloft::SentenceRepair
