#pragma once
// The end of a dictated e-mail: closing phrases ("Best regards", "Thanks again, talk soon"),
// courtesy phrases ("Have a great day"), casual address words ("buddy") and signature names,
// and the replacements that set them on lines of their own. Most of the logic decides when not
// to act: a capitalised word after "Love" or "Regards" is the sender's name only when it is not
// a common word, a verb, a title, the recipient's name or a name already used in the body.
//
// Patterns are assembled once, on thread-safe first use, and compiled through the shared regex
// cache; everything here is pure and may be called from any thread.
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "text/RegexMatch.h"

namespace sayloft::DeterministicFormat {

// "Have a great day|...|See you (?:soon|then|there|tomorrow)": courtesy phrases as pattern text.
std::u16string_view courtesyPhrases();

// Groups 1 the closing phrase, 2 the separator, 3 the name; affectionate closings first, then
// formal ones.
std::span<const std::u16string> boundedClosingPatterns();
// Groups 1 the run of closing phrases, 2 a word after a comma, 3 a punctuation mark, 4 a name.
const std::u16string& closingBlockPattern();
// Groups 1 the closing phrase, 2 punctuation and spaces (same line), 3 optional punctuation
// before a line break (next line), 4 the name, 5 up to three further lines.
const std::u16string& signaturePattern();
// Groups 1 the courtesy phrase, 2 its mark, 3 the name, 4 a final mark.
const std::u16string& courtesySignaturePattern();
// The white space after a sentence end that only a final courtesy or closing phrase follows.
const std::u16string& courtesyParagraphPattern();
// Groups 1 a bare capitalised name at the very end, 2 an optional period.
const std::u16string& finalNamePattern();
// A text ending with a closing or courtesy phrase and its sentence mark.
const std::u16string& closingSentencePattern();
// The casual address words of a closing ("bro" ... "my friend").
const std::u16string& buddyAddressPattern();

// Where the e-mail's greeting ended and whom it addressed.
struct GreetingContext {
    std::size_t length = 0;    // the greeting match's length (it starts at 0)
    std::u16string recipient;  // the recipient as written
};

// The candidate is not wholly the exclusion pattern, has no non-name or title word and does not
// start with an imperative verb.
bool isSignatureName(std::u16string_view candidate, std::u16string_view exclusionPattern);

// "\n\n", the closing, a comma, a line break and the name; nothing when the sentence end before
// the match was an abbreviation's, the prefix asks for verbatim words, or the name is doubtful.
std::optional<std::u16string> boundedClosingReplacement(const RegexMatch& match, std::u16string_view text,
    const GreetingContext& greeting);

// The closing block rebuilt ("\n\n", the phrases, an address, a mark or a line break and a
// signature) for the last closing-block match in the text, with that match's range; nothing
// when the match does not start after the greeting or the block is better left as spoken.
struct ClosingBlock {
    TextRange range;
    std::u16string block;
};
std::optional<ClosingBlock> closingBlock(std::u16string_view text, const GreetingContext& greeting);

// The closing phrase, its mark, a line break and the name (and any title lines after it).
std::optional<std::u16string> signatureReplacement(const RegexMatch& match, std::u16string_view text,
    const std::optional<GreetingContext>& greeting);

// The courtesy phrase and the sender's name on two lines, or the phrase and the recipient's name
// on one line of its own.
std::optional<std::u16string> courtesySignatureReplacement(const RegexMatch& match, std::u16string_view text,
    const std::optional<GreetingContext>& greeting);

// "\n\n" and a bare final name, when it is neither a common word nor the recipient.
std::optional<std::u16string> finalNameSignatureReplacement(const RegexMatch& match, std::u16string_view text,
    const std::optional<GreetingContext>& greeting);

} // namespace sayloft::DeterministicFormat
