#pragma once
// Lays a dictated e-mail out the way it would be typed: the greeting on a line of its own and an
// empty line, a body whose first word is capitalised, and at the end the closing phrase and the
// signature name on lines of their own, set off from the body by an empty line. A leading
// "Subject: ..." line and its empty line are kept in front unchanged.
//
// No rule decides that a text is an e-mail: each recognises its own shape. The rules that would
// damage ordinary prose (the conditional comma, closings, courtesy phrases, a bare final name)
// run only after a recognised greeting.
//
// Pure function over the once-built patterns and the shared regex cache; any thread.
#include <string>
#include <string_view>

#include "rules/common/FormatEdit.h"

namespace sayloft::DeterministicFormat {

inline constexpr std::u16string_view emailGreetingOnlyRule = u"email-greeting-only";
inline constexpr std::u16string_view emailGreetingRule = u"email-greeting";
inline constexpr std::u16string_view bodyCapitalizationRule = u"body-capitalization";
inline constexpr std::u16string_view emailIntroductoryConditionCommaRule = u"email-introductory-condition-comma";
inline constexpr std::u16string_view emailBoundedClosingRule = u"email-bounded-closing";
inline constexpr std::u16string_view emailClosingBlockRule = u"email-closing-block";
inline constexpr std::u16string_view emailSignatureRule = u"email-signature";
inline constexpr std::u16string_view emailCourtesySignatureRule = u"email-courtesy-signature";
inline constexpr std::u16string_view emailCourtesyParagraphRule = u"email-courtesy-paragraph";
inline constexpr std::u16string_view emailFinalNameSignatureRule = u"email-final-name-signature";

// The laid-out text; every change appends one edit (rule id, the replaced text, its
// replacement). Never fails and never removes edits; a line break is "\n", a paragraph break
// "\n\n".
std::u16string layoutEmail(std::u16string_view text, FormatEdits& edits);

} // namespace sayloft::DeterministicFormat
