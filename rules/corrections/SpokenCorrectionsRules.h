#pragma once
// Internal frame of the self-correction rules: the match a handler sees, the inputs of one pass,
// the rule table entries, the cue fragments and the guards every handler shares.
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <unicode/regex.h>

#include "rules/common/FormatEdit.h"

namespace sayloft::SpokenCorrections {

// One match of a rule pattern in the current text. Views stay valid while the handler runs.
class RuleMatch {
public:
    RuleMatch(std::u16string_view text, std::vector<std::ptrdiff_t> groupBounds);

    std::u16string_view text() const { return text_; }
    std::size_t start() const { return static_cast<std::size_t>(bounds_[0]); }
    std::size_t end() const { return static_cast<std::size_t>(bounds_[1]); }
    std::u16string_view matched() const { return text_.substr(start(), end() - start()); }
    // The text before the match and after it.
    std::u16string_view before() const { return text_.substr(0, start()); }
    std::u16string_view after() const { return text_.substr(end()); }
    // The current sentence up to the match.
    std::u16string_view prefix() const;

    bool participated(int group) const;
    // The group's text; empty when it took no part.
    std::u16string_view group(int group) const;
    std::size_t groupStart(int group) const;
    std::size_t groupEnd(int group) const;

private:
    std::u16string_view text_;
    std::vector<std::ptrdiff_t> bounds_; // start, end per group; -1 when absent
};

// What one pass hands to the handlers besides the match.
struct PassInputs {
    bool capitalizeFirst = false;
    bool wholeTextIsLiteral = false;
    const icu::RegexPattern* commaCueRegex = nullptr;  // may be absent
    const icu::RegexPattern* strongCueRegex = nullptr; // may be absent
    std::size_t run = 0; // which value pattern of a multi-run rule is running
};

using Handler = std::function<std::optional<std::u16string>(const RuleMatch&, const PassInputs&)>;

// One rule of the pass: its identifier, one pattern per run (most rules have one) and its handler.
struct Rule {
    std::u16string identifier;
    std::vector<std::u16string> patterns;
    Handler handler;
};

// One pass of all rules over the text, sharing `budget` match attempts (each search for a
// next match costs one, the last, unsuccessful one too); a rule that finds the budget spent
// ends the pass.
std::u16string applyPass(std::u16string_view text, bool capitalizeFirst, FormatEdits& edits, int budget);

// The seventeen rules in pass order.
const std::vector<Rule>& rules();

// Rule families, each in pass order.
std::vector<Rule> repeatedLeadRules();  // 1
std::vector<Rule> scheduleRules();      // 2
std::vector<Rule> amountRules();        // 3-6
std::vector<Rule> countRules();         // 7-9
std::vector<Rule> prepositionRules();   // 10-11
std::vector<Rule> unitRules();          // 12-14
std::vector<Rule> labeledNumberRules(); // 15
std::vector<Rule> typedValueRules();    // 16
std::vector<Rule> nameRules();          // 17

// --- Cue fragments, joined as literal text into the rule patterns --------------------------

const std::u16string& softCuePattern();
const std::u16string& firmCuePattern();
const std::u16string& pauseCuePattern();
const std::u16string& bareNoCuePattern();
const std::u16string& orFirmCuePattern();
// "^" + cue + "$": tests whether a captured stretch is nothing but a cue.
const std::u16string& commaCueRegexPattern();
const std::u16string& strongCueRegexPattern();
const std::u16string& cuePattern();          // counts cue phrases against the limit
const std::u16string& cuePrefilterPattern(); // cheap test for any cue word at all

// --- Guards shared by the handlers ------------------------------------------------------------

// A spoken instruction ("tell him", "please type") at the text start or after a sentence mark.
// A match starts there and consumes no sentence mark but that first one.
const std::u16string& instructionPattern();
// isLiteralContext(text) with the end of the first instructionPattern match in the text already
// found; every other test it makes reads only the text's last sentence.
bool isLiteralContextAfterInstruction(std::u16string_view text, std::optional<std::size_t> instructionEnd);

// The current sentence before position (UTF-16), at most 512 units back to a sentence mark.
std::u16string_view sentencePrefix(std::u16string_view text, std::size_t position);
// False when the speaker is choosing or hesitating rather than correcting.
bool allowsCorrection(std::u16string_view before, std::u16string_view after, std::u16string_view cue);
// True when the text after a value ends its phrase.
bool closesPhrase(std::u16string_view text, bool allowingTo);
// True for "now" used as an adverb ("right now", "until now", "now" at a clause start).
bool isAdverbialNow(std::u16string_view value, std::u16string_view before);
// True when the new time only narrows the old one ("Monday" -> "in the morning").
bool isTimeRefinement(std::u16string_view oldValue, std::u16string_view newValue, std::u16string_view context);
// The cue test of rules 12, 15 and 17: a firm cue passes; a soft cue must allow the correction.
bool passesCueTest(std::u16string_view cue, std::u16string_view prefix, std::u16string_view after,
    const PassInputs& inputs);
// A question's opening words at a clause start ("can we", "so what"), used by rules 2 and 16.
const std::u16string& questionLeadPattern();
// Whether the compiled pattern finds a match in the text; false when it is absent.
bool finds(const icu::RegexPattern* pattern, std::u16string_view text);

// False only when the text certainly has no protected span (a cheap test before computing them).
bool mayHaveProtectedSpans(std::u16string_view text);

// Concatenation helper for replacements.
std::u16string joined(std::initializer_list<std::u16string_view> pieces);

} // namespace sayloft::SpokenCorrections
