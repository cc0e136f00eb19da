/*
 * One regular expression finds the verb, the first destination, "not" and the second destination,
 * and the match is rebuilt from its two groups. `applyReplacementRule` is given the pattern, the
 * rule name and the replacement.
 */
#include "format/DestinationContrastComma.h"

#include "format/common/ReplacementLoop.h"

namespace sayloft::DeterministicFormat {
namespace {

// A name (optional title, one to three capitalised words) or an article and one to three words.
constexpr std::u16string_view destination =
    u"(?:(?:(?:(?i:Dr|Mr|Mrs|Ms|Prof)\\.?[ \\t]+)?\\p{Lu}[\\p{L}\\p{M}'’\\-]*(?:[ \\t]+\\p{Lu}[\\p{L}\\p{M}'’\\-]*){0,2}"
    u"|(?i:(?:the|a|an)[ \\t]+[\\p{L}\\p{M}'’\\-]+(?:[ \\t]+[\\p{L}\\p{M}'’\\-]+){0,2})))";

const std::u16string& contrastPattern()
{
    // Built once, on first use. Only spaces or tabs may stand before "not", so a contrast that
    // already has its comma does not match again.
    static const std::u16string pattern = std::u16string(
        u"\\b((?:(?i:send|email|deliver|route|address|return|give|hand|forward|assign|show|bring|take))\\b"
        u"[^.!?,;\\n]{0,100}\\b(?i:to|for)[ \\t]+")
        + std::u16string(destination) + u")[ \\t]+(?i:not)[ \\t]+((?:(?i:to|for)[ \\t]+)?" + std::u16string(destination) + u")";
    return pattern;
}

} // namespace

std::u16string destinationContrastReplacement(const RegexMatch& match, std::u16string_view text)
{
    // The spacing around "not" lies outside both groups and is replaced, while a repeated
    // preposition belongs to group 2: "to Anna  not to Ben" becomes "to Anna, not to Ben".
    std::u16string replacement(match.groupText(text, 1));
    replacement += u", not ";
    replacement += match.groupText(text, 2);
    return replacement;
}

std::u16string applyDestinationContrastComma(std::u16string_view text, FormatEdits& edits)
{
    return applyReplacementRule(text, contrastPattern(), destinationContrastCommaRule,
        [](const RegexMatch& match, std::u16string_view source) -> std::optional<std::u16string> {
            return destinationContrastReplacement(match, source);
        },
        edits);
}

} // namespace sayloft::DeterministicFormat
