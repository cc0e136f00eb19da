#pragma once
// Whether the text before a possible e-mail closing asks for words to be reproduced as said
// ("Sign the card with: Love, Mom", "the note should read: Best regards John"), so that what
// follows is quoted content rather than the speaker's own sign-off.
//
// Pure; patterns come from the shared regex cache; any thread.
#include <string_view>

namespace sayloft::DeterministicFormat {

// True when any sentence piece (split at ".", "!", "?" and line feeds) is a literal context or
// ends in a writing verb, a "reading ..." phrase, a copy request, "follows" or "here is", or the
// whole text names fixed wording ("slogan", "verbatim", "the text below" ...). Never fails.
bool isVerbatimRequest(std::u16string_view text);

} // namespace sayloft::DeterministicFormat
