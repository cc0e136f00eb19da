#pragma once
// Three small rules that remove the traces of a restarted phrase or of a discourse filler set
// off by commas: "in the, in the garden" -> "in the garden", "the, you know, the report" ->
// "the report", "it was, you know, pretty good" -> "it was pretty good". They run in that
// order on every Format-level text, before any layout. Pure and re-entrant; any thread.
#include <optional>
#include <string>
#include <string_view>

#include "rules/common/FormatEdit.h"
#include "rules/corrections/LiteralContextIndex.h"
#include "text/RegexMatch.h"

namespace sayloft::DeterministicFormat {

inline constexpr std::u16string_view repeatedOpenPhraseRule = u"repeated-open-phrase";
inline constexpr std::u16string_view fillerRestartRule = u"atomic-determiner-filler-restart";
inline constexpr std::u16string_view parentheticalFillerRule = u"parenthetical-filler";

// A preposition and a lower-case article (group 1), a comma, the same phrase in any case, and a
// letter (not consumed).
inline constexpr std::u16string_view repeatedOpenPhrasePattern =
    u"\\b((?i:as|in|on|at|for|with|to|from|of) (?:a|an|the)),[ \\t]+(?i:\\1)[ \\t]+(?=\\p{L})";
// A determiner (group 1), ", you know,", the same determiner, and a letter (not consumed).
inline constexpr std::u16string_view fillerRestartPattern =
    u"(?i)\\b(the|a|an|this|these|those),[ \\t]*you know,[ \\t]*\\1[ \\t]+(?=\\p{L})";
// ", you know," or ", I mean," (group 1) with the spaces around the commas.
inline constexpr std::u16string_view parentheticalFillerPattern = u"(?i),[ \\t]*(you know|I mean)[ \\t]*,[ \\t]*";

// Each rule rewrites the text through the shared replacement loop and appends one edit per change.
std::u16string applyRepeatedOpenPhrase(std::u16string_view text, FormatEdits& edits);
std::u16string applyFillerRestart(std::u16string_view text, FormatEdits& edits);
std::u16string applyParentheticalFiller(std::u16string_view text, FormatEdits& edits);

// The replacements of one match found in `source`; `literal` answers the literal-context test
// for prefixes of that same source, built once per rule application and filled in on first use.

// Group 1 as written and one space, unless the text before the match is a literal context.
std::optional<std::u16string> restartReplacement(const RegexMatch& match, std::u16string_view source,
    SpokenCorrections::LiteralContextIndex& literal);
// One space in place of the parenthetical filler, or nothing where the filler carries meaning
// (before a conjunction, a question, a new clause, after a correction cue, ...).
std::optional<std::u16string> parentheticalFillerReplacement(const RegexMatch& match, std::u16string_view source,
    SpokenCorrections::LiteralContextIndex& literal);

} // namespace sayloft::DeterministicFormat
