#pragma once
// The user's corrections and the vocabulary packs as whole-word, case-insensitive
// replacements: key variants, layering, longest-key-first compiling and application.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <unicode/regex.h>

namespace sayloft::Corrections {

// One replacement: the phrase as the recogniser writes it, and the text to write instead.
struct Phrase {
    std::u16string wrong;
    std::u16string right;

    bool operator==(const Phrase&) const = default;
};

struct CompiledCorrection {
    std::shared_ptr<const icu::RegexPattern> regex; // one key, whole word, case-insensitive
    std::u16string replacement;                     // inserted literally
};

// `wrong` as stored, then its space-free form when `right` has no white space and the
// space-free form is non-empty and differs from `wrong` ignoring case.
std::vector<std::u16string> keyVariants(const Phrase& phrase);

// `base` followed by `later`; each later phrase first removes every earlier phrase that
// shares a key variant with it (ignoring case).
std::vector<Phrase> merge(std::vector<Phrase> base, const std::vector<Phrase>& later);

// The layered list: shared pack (when asked), developer pack over it (when asked),
// personal entries over both.
std::vector<Phrase> layered(const std::vector<Phrase>& shared, const std::vector<Phrase>& developer,
    const std::vector<Phrase>& personal, bool includingSharedPack, bool includingDeveloperPack);

// One correction per key variant, entries with longer keys first (stable). Phrases whose
// `wrong` is blank are skipped; a key whose pattern does not compile is left out.
std::vector<CompiledCorrection> compile(const std::vector<Phrase>& layeredPhrases);

// Applies the corrections in order, each over the whole result of the one before.
std::u16string apply(const std::vector<CompiledCorrection>& corrections, std::u16string text);

// "(?<!\w)" + the phrase escaped code point by code point + "(?!\w)".
std::u16string wholeWordPattern(std::u16string_view phrase);

} // namespace sayloft::Corrections
