#pragma once
// An instruction to the machine at the very start of a dictation, turned into the text the
// speaker meant: "Email Sarah subject lunch plans. Hi Sarah, ..." becomes a subject line above
// the greeting, "Write to Sarah. Hi Sarah, ..." the greeting alone, and "Quick note buy milk" a
// labelled note. The e-mail commands act only when the name in the command and the name in the
// greeting denote the same person.
//
// Pure functions over the shared regex cache and protected-span memo; any thread.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "rules/common/FormatEdit.h"
#include "text/RegexMatch.h"

namespace sayloft::DeterministicFormat {

inline constexpr std::u16string_view emailCommandSubjectRule = u"email-command-subject";
inline constexpr std::u16string_view emailCommandRecipientRule = u"email-command-recipient";
inline constexpr std::u16string_view noteLabelRule = u"note-label";

// Groups: 1 the recipient, 2 the subject, 3 the greeting with its mark, 4 the greeting word,
// 5 the name in the greeting.
const std::u16string& emailSubjectCommandPattern();
// Groups: 1 the recipient, 2 the greeting with its mark, 3 the greeting word, 4 the name in it.
const std::u16string& emailRecipientCommandPattern();
// Groups: 1 the label ("Quick note", "Note for myself"), 2 the word after it.
const std::u16string& noteLabelPattern();

// "Subject: " + the subject capitalised + "\n\n" + the greeting; nothing for another recipient.
std::optional<std::u16string> emailSubjectReplacement(const RegexMatch& match, std::u16string_view text);
// The greeting alone; nothing for another recipient.
std::optional<std::u16string> emailRecipientReplacement(const RegexMatch& match, std::u16string_view text);
// The label, ": " and the next word capitalised; nothing when the label is talked about
// ("Quick note is that ...").
std::optional<std::u16string> noteLabelReplacement(const RegexMatch& match, std::u16string_view text);

// "dr", "mr", "mrs", "ms", "prof" when the name's first letter run is one of them.
std::optional<std::u16string> recipientTitle(std::u16string_view name);
// The name's letter runs in lower case, titles dropped ("Mary-Jane O'Neil" -> mary jane o neil).
std::vector<std::u16string> recipientNameWords(std::u16string_view name);
// Same words in the same order; a title on only one side does not matter, two different ones do.
bool sameRecipient(std::u16string_view a, std::u16string_view b);
// The first letter upper-cased, unless it is lower case and an upper-case letter follows
// somewhere after it ("iPhone", "lunch with Sarah" stay as written).
std::u16string capitalizingCommandText(std::u16string_view text);

// The three command rules in order, each on the previous one's result; one edit per change.
std::u16string applyEmailCommands(std::u16string_view text, FormatEdits& edits);

} // namespace sayloft::DeterministicFormat
