#include "speech/EmailCues.h"

#include "speech/WordLists.h"

#include "speech/PauseMarks.h"
#include "speech/SpokenMarkWords.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <optional>

namespace sayloft::WrittenForm {
namespace {

struct Phrase {
    std::array<std::string_view, 4> words;
    bool strong; // a word after it that is not a function word is a name, listed or not
};

constexpr std::array<std::array<std::string_view, 2>, 8> greetings { {
    { "good", "morning" }, { "good", "afternoon" }, { "good", "evening" }, { "hi", "" }, { "hey", "" },
    { "hello", "" }, { "dear", "" }, { "morning", "" },
} };

// Recipients that are no name: written in lower case after the comma-less greeting.
constexpr std::array<std::string_view, 9> groups {
    "team", "all", "everyone", "everybody", "folks", "guys", "there", "y'all", "friends",
};

// Longest first, so "thank you so much" wins over "thank you".
constexpr std::array<Phrase, 28> closings { {
    { { "have", "a", "good", "weekend" }, true }, { { "have", "a", "great", "weekend" }, true },
    { { "have", "a", "nice", "weekend" }, true }, { { "have", "a", "good", "day" }, true },
    { { "have", "a", "great", "day" }, true }, { { "have", "a", "nice", "day" }, true },
    { { "thank", "you", "so", "much" }, false }, { { "talk", "to", "you", "soon" }, true },
    { { "all", "the", "best", "" }, true }, { { "thanks", "so", "much", "" }, false },
    { { "best", "regards", "", "" }, true }, { { "kind", "regards", "", "" }, true },
    { { "warm", "regards", "", "" }, true }, { { "warmest", "regards", "", "" }, true },
    { { "best", "wishes", "", "" }, true }, { { "many", "thanks", "", "" }, true },
    { { "thanks", "again", "", "" }, true }, { { "yours", "sincerely", "", "" }, true },
    { { "yours", "truly", "", "" }, true }, { { "talk", "soon", "", "" }, true },
    { { "take", "care", "", "" }, true }, { { "see", "you", "soon", "" }, true },
    { { "thank", "you", "", "" }, false }, { { "regards", "", "", "" }, true },
    { { "sincerely", "", "", "" }, true }, { { "cheers", "", "", "" }, true },
    { { "thanks", "", "", "" }, false }, { { "best", "", "", "" }, true },
} };

// Words that lead into a closing phrase as part of the sentence: "say thanks", "you have a good
// weekend", "my best regards", "no thanks", "is best".
constexpr std::array<std::string_view, 40> leadsIn {
    "i", "you", "we", "they", "he", "she", "it", "to", "and", "or", "no", "my", "our", "your", "his", "her",
    "their", "with", "say", "said", "says", "send", "sent", "give", "gave", "many", "also", "will", "would",
    "can", "could", "should", "is", "are", "was", "were", "be", "very", "so", "just",
};

// Words after a closing that are no name: "thanks again", "cheers then".
constexpr std::array<std::string_view, 12> notNames {
    "again", "too", "now", "then", "so", "much", "a", "lot", "for", "all", "in", "advance",
};

std::size_t phraseLength(const Phrase& phrase)
{
    return static_cast<std::size_t>(std::count_if(phrase.words.begin(), phrase.words.end(), [](auto w) { return !w.empty(); }));
}

bool matchesAt(const std::vector<std::string_view>& words, std::size_t at, const std::array<std::string_view, 4>& phrase, std::size_t length)
{
    if (at + length > words.size())
        return false;
    for (std::size_t k = 0; k < length; ++k)
        if (words[at + k] != phrase[k])
            return false;
    return true;
}

bool isName(std::string_view word, const ProperNounList& names)
{
    return names.find(word).has_value();
}

bool anyProtected(const std::vector<bool>& protectedWords, std::size_t from, std::size_t to)
{
    for (std::size_t i = from; i < to && i < protectedWords.size(); ++i)
        if (protectedWords[i])
            return true;
    return false;
}

// The greeting's recipient words after `at`: a group word, or one or two names (a second only
// when it is always a name: "hi maria lopez", not "hi john will you ...").
std::size_t recipientLength(const std::vector<std::string_view>& words, std::size_t at, const ProperNounList& names)
{
    if (at >= words.size())
        return 0;
    if (isOneOf(words[at], groups))
        return 1;
    if (!isName(words[at], names))
        return 0;
    if (at + 1 < words.size()) {
        const auto second = names.find(words[at + 1]);
        if (second && second->kind == ProperNounList::Kind::alwaysCapital)
            return 2;
    }
    return 1;
}

// Marks the greeting; the number of its words (recipient included), 0 for none.
std::size_t markGreeting(const std::vector<std::string_view>& words, const std::vector<bool>& protectedWords,
    const ProperNounList& names, CueMarks& cues)
{
    for (const auto& greeting : greetings) {
        const std::size_t length = greeting[1].empty() ? 1 : 2;
        if (words.size() < length || words[0] != greeting[0] || (length == 2 && words[1] != greeting[1]))
            continue;
        const std::size_t recipient = recipientLength(words, length, names);
        const std::size_t last = length + recipient - 1;
        if (recipient == 0 || last + 1 >= words.size() || anyProtected(protectedWords, 0, last + 1))
            return 0;
        for (std::size_t i = 0; i < last; ++i)
            cues.marks[i] = WordMark::none;
        // A mark the speaker says ("hi john comma ...") is the formatter's to write.
        cues.marks[last] = isSpokenMark(words[last + 1]) ? WordMark::none : WordMark::comma;
        if (!isOneOf(words[length], groups))
            for (std::size_t i = length; i <= last; ++i)
                cues.capitals[i] = true;
        return last + 1;
    }
    return 0;
}

// Marks a closing that starts at `from` or later.
void markClosing(const std::vector<std::string_view>& words, const std::vector<bool>& protectedWords,
    const ProperNounList& names, std::size_t from, CueMarks& cues)
{
    const std::size_t n = words.size();
    // The closing starts at most six words from the end: its phrase and up to two name words.
    // Right after a greeting ("hi john, thanks") it is the message, not its closing.
    for (std::size_t start = std::max(from + (from > 0 ? 1 : 0), n > 6 ? n - 6 : 0); start < n; ++start) {
        for (const auto& closing : closings) {
            const std::size_t length = phraseLength(closing);
            if (!matchesAt(words, start, closing.words, length))
                continue;
            const std::size_t end = start + length; // first word after the phrase
            const std::size_t trailing = n - end;
            if (trailing > 2 || anyProtected(protectedWords, start, n))
                break;
            // After the phrase: nothing, a group, or the name(s) that sign it.
            bool group = trailing == 1 && isOneOf(words[end], groups);
            bool signature = trailing > 0 && !group;
            for (std::size_t i = end; i < n && signature; ++i)
                signature = isName(words[i], names)
                    || (closing.strong && trailing == 1 && canEndClause(words[i]) && !isOneOf(words[i], notNames));
            if (trailing > 0 && !group && !signature)
                break;
            if (trailing == 0 && length == 1 && words[start] == "best")
                break;
            // Inside a sentence the phrase is no closing.
            if (start > 0 && cues.marks[start - 1] != WordMark::fullStop
                && (!canEndClause(words[start - 1]) || isOneOf(words[start - 1], leadsIn)))
                break;
            if (start > 0 && !isSpokenMark(words[start - 1]))
                cues.marks[start - 1] = WordMark::fullStop;
            for (std::size_t i = start; i + 1 < end; ++i)
                cues.marks[i] = WordMark::none;
            if (trailing > 0) {
                cues.marks[end - 1] = isSpokenMark(words[end]) ? WordMark::none : WordMark::comma;
                for (std::size_t i = end; i + 1 < n; ++i)
                    cues.marks[i] = WordMark::none;
            }
            if (signature)
                for (std::size_t i = end; i < n; ++i)
                    cues.capitals[i] = true;
            return;
        }
    }
}

} // namespace

std::vector<std::string> closingPhrases()
{
    std::vector<std::string> phrases;
    for (const auto& closing : closings) {
        std::string phrase;
        for (std::size_t k = 0; k < phraseLength(closing); ++k)
            phrase.append(k ? " " : "").append(closing.words[k]);
        phrases.push_back(std::move(phrase));
    }
    return phrases;
}

CueMarks emailCues(const std::vector<std::string_view>& words, const std::vector<bool>& protectedWords,
    const ProperNounList& names, CueMarks cues)
{
    if (words.empty())
        return cues;
    const std::size_t greeting = markGreeting(words, protectedWords, names, cues);
    markClosing(words, protectedWords, names, greeting, cues);
    return cues;
}

} // namespace sayloft::WrittenForm
