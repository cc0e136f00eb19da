#include "speech/WrittenCapitals.h"

#include "speech/WordLists.h"

#include <algorithm>
#include <array>
#include <cstddef>

namespace sayloft::WrittenForm {
namespace {

constexpr std::array<std::string_view, 5> firstPerson { "i", "i'm", "i'll", "i've", "i'd" };

constexpr std::array<std::string_view, 17> calendarNames {
    "monday", "tuesday", "wednesday", "thursday", "friday", "saturday", "sunday", "january",
    "february", "april", "june", "july", "august", "september", "october", "november", "december",
};

// Month names that are also everyday words: left to the date rules.
constexpr std::array<std::string_view, 2> ambiguousMonths { "may", "march" };

// Words after which a possible name is one ("hi will", "dear bill", "thank you pat").
constexpr std::array<std::string_view, 7> greetings { "hi", "hello", "hey", "dear", "thanks", "bye", "goodbye" };

bool followsGreeting(const std::vector<std::string_view>& words, std::size_t i)
{
    if (i >= 1 && isOneOf(words[i - 1], greetings))
        return true;
    return i >= 2 && words[i - 2] == "thank" && words[i - 1] == "you";
}

constexpr std::array<std::string_view, 9> subjectPronouns { "i", "you", "we", "they", "he", "she", "it", "who", "that" };

// The number of words of a correction cue at `at` ("no wait", "no", "sorry", "i mean", "or rather").
std::size_t cueAt(const std::vector<std::string_view>& words, std::size_t at)
{
    const auto word = [&](std::size_t i) { return i < words.size() ? words[i] : std::string_view(); };
    if ((word(at) == "no" && (word(at + 1) == "wait" || word(at + 1) == "sorry")) || (word(at) == "i" && word(at + 1) == "mean")
        || (word(at) == "or" && word(at + 1) == "rather"))
        return 2;
    return (word(at) == "no" || word(at) == "sorry") ? 1 : 0;
}

// A possible name that a correction replaces by a certain one is a name too: "to john, no wait,
// to sarah", "invite will, no, emily".
bool correctedByName(const std::vector<std::string_view>& words, std::size_t i, const ProperNounList& names)
{
    const std::size_t cue = cueAt(words, i + 1);
    if (cue == 0 || i == 0)
        return false;
    std::size_t after = i + 1 + cue;
    if (after < words.size() && words[after] == words[i - 1])
        ++after; // the same preposition again
    else if (isOneOf(words[i - 1], subjectPronouns))
        return false; // "we will, no, emily will" corrects a person, not a name
    if (after >= words.size())
        return false;
    const auto entry = names.find(words[after]);
    return entry && entry->kind == ProperNounList::Kind::alwaysCapital;
}

std::string upperFirst(std::string_view word)
{
    std::string out(word);
    if (!out.empty() && out[0] >= 'a' && out[0] <= 'z')
        out[0] = static_cast<char>(out[0] - 'a' + 'A');
    return out;
}

// The list's spelling when it folds to the same letters, so the words themselves never change
// whatever the list holds.
std::string listSpelling(std::string_view word, std::string_view written)
{
    const auto fold = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
    const bool same = written.size() == word.size()
        && std::equal(word.begin(), word.end(), written.begin(), [&](char a, char b) { return fold(a) == fold(b); });
    return std::string(same ? written : word);
}

} // namespace

std::vector<std::string> writtenCapitals(const std::vector<std::string_view>& words,
    const std::vector<bool>& sentenceStarts, const std::vector<bool>& protectedWords,
    const ProperNounList& names)
{
    std::vector<std::string> out;
    out.reserve(words.size());
    for (std::size_t i = 0; i < words.size(); ++i) {
        const auto word = words[i];
        if (i < protectedWords.size() && protectedWords[i]) {
            out.emplace_back(word);
            continue;
        }
        if (isOneOf(word, firstPerson) || isOneOf(word, calendarNames)) {
            out.push_back(upperFirst(word));
            continue;
        }
        const auto entry = isOneOf(word, ambiguousMonths) ? std::nullopt : names.find(word);
        const bool name = entry
            && (entry->kind == ProperNounList::Kind::alwaysCapital || followsGreeting(words, i)
                || correctedByName(words, i, names));
        std::string written = name ? listSpelling(word, entry->written) : std::string(word);
        if (i < sentenceStarts.size() && sentenceStarts[i])
            written = upperFirst(written);
        out.push_back(std::move(written));
    }
    return out;
}

} // namespace sayloft::WrittenForm
