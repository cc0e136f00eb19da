/*
 * Builds and searches a sorted index of capitalised words. `fromText` splits the text into lines,
 * gathers those without a capital in a set, appends each kept capitalised entry to one string and
 * sorts the entries' offsets by folded spelling. `find` then runs a binary search with the same
 * `compareFolded`, so building and searching must keep agreeing on that order. `offsets_` and
 * `alsoLowercase_` run in parallel, index for index.
 */
#include "speech/ProperNounList.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <unordered_set>

namespace sayloft {
namespace {

char lower(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// Works on bytes, so a UTF-8 accented letter fails the test and keeps its whole line out of the
// list.
bool isAsciiWord(std::string_view word)
{
    return std::all_of(word.begin(), word.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '\'';
    });
}

bool hasCapital(std::string_view word)
{
    return std::any_of(word.begin(), word.end(), [](char c) { return c >= 'A' && c <= 'Z'; });
}

// Every letter a capital ("SAM", "NASA").
bool isAllCapitals(std::string_view word)
{
    return std::none_of(word.begin(), word.end(), [](char c) { return c >= 'a' && c <= 'z'; });
}

// Compares two words by their lower-case forms.
int compareFolded(std::string_view a, std::string_view b)
{
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        const char x = lower(a[i]);
        const char y = lower(b[i]);
        if (x != y)
            return x < y ? -1 : 1;
    }
    // When one word is a prefix of the other, the shorter sorts first: "Sam" comes before "Sam's",
    // while "Sam" and "SAM" compare equal.
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

// The results are views into `text`, which must outlive them. Empty lines are dropped, and a '\r'
// before the line break is cut off.
std::vector<std::string_view> lines(std::string_view text)
{
    std::vector<std::string_view> out;
    while (!text.empty()) {
        const auto end = text.find('\n');
        auto line = text.substr(0, end);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (!line.empty())
            out.push_back(line);
        if (end == std::string_view::npos)
            break;
        text.remove_prefix(end + 1);
    }
    return out;
}

} // namespace

ProperNounList ProperNounList::fromText(std::string_view text)
{
    const auto all = lines(text);
    // Filled in a pass of its own before any entry is kept, because the lower-case form may stand
    // before or after the capitalised one in the text.
    std::unordered_set<std::string_view> lowercase;
    for (auto word : all)
        if (!hasCapital(word))
            lowercase.insert(word);

    ProperNounList list;
    std::vector<std::pair<uint32_t, bool>> kept;
    std::string folded;
    for (auto word : all) {
        if (!hasCapital(word) || word.size() < 3 || !isAsciiWord(word))
            continue;
        folded.assign(word.size(), '\0');
        std::transform(word.begin(), word.end(), folded.begin(), lower);
        // The offset is taken before the append, so it marks where this entry begins: after
        // "Sam\n" at 0 the next entry starts at 4.
        kept.emplace_back(static_cast<uint32_t>(list.written_.size()), lowercase.contains(folded));
        list.written_.append(word);
        list.written_.push_back('\n');
    }
    // The '\n' after each entry marks its end, so no lengths are stored.
    const auto entryAt = [&](uint32_t offset) {
        const std::string_view all(list.written_);
        return all.substr(offset, all.find('\n', offset) - offset);
    };
    // A stable sort leaves spellings of one word in the order of the text, which decides the last
    // fallback in `find`.
    std::stable_sort(kept.begin(), kept.end(), [&](const auto& a, const auto& b) {
        return compareFolded(entryAt(a.first), entryAt(b.first)) < 0;
    });
    // Two capitalised spellings of one word ("Sam" and "SAM"): both kept, side by side, and
    // marked as possible names only, since neither spelling is certain.
    for (std::size_t i = 0; i < kept.size(); ++i) {
        const auto sameWord = [&](std::size_t j) {
            return j < kept.size() && compareFolded(entryAt(kept[i].first), entryAt(kept[j].first)) == 0;
        };
        list.offsets_.push_back(kept[i].first);
        list.alsoLowercase_.push_back(kept[i].second || (i > 0 && sameWord(i - 1)) || sameWord(i + 1));
    }
    list.written_.shrink_to_fit();
    list.offsets_.shrink_to_fit();
    return list;
}

const ProperNounList& ProperNounList::installed()
{
    // A function-local static is initialised once even when several threads arrive together; the
    // others wait. If the file can't be opened, the empty list stays for the rest of the process.
    static const ProperNounList list = [] {
        std::ifstream in(installedPath, std::ios::binary);
        if (!in)
            return ProperNounList {};
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        return fromText(text);
    }();
    return list;
}

// The returned `written` is a view into `written_`, so it must not be used after the list is gone.
std::optional<ProperNounList::Entry> ProperNounList::find(std::string_view word) const
{
    const std::string_view all(written_);
    const auto entryAt = [&](uint32_t offset) { return all.substr(offset, all.find('\n', offset) - offset); };
    // The two searches bracket all spellings that fold to `word`. Their lambdas take offset and
    // key in opposite order, as the two algorithms require.
    const auto first = std::lower_bound(offsets_.begin(), offsets_.end(), word,
        [&](uint32_t offset, std::string_view key) { return compareFolded(entryAt(offset), key) < 0; });
    const auto last = std::upper_bound(first, offsets_.end(), word,
        [&](std::string_view key, uint32_t offset) { return compareFolded(key, entryAt(offset)) < 0; });
    if (first == last)
        return std::nullopt;
    // Of several spellings ("Sam", "SAM"): the one written as heard, else the one with a capital
    // only where a name has one; all capitals only when the recogniser wrote them.
    auto chosen = std::find_if(first, last, [&](uint32_t offset) { return entryAt(offset) == word; });
    if (chosen == last)
        chosen = std::find_if(first, last, [&](uint32_t offset) { return !isAllCapitals(entryAt(offset)); });
    // Reached when every spelling is in capitals and none equals `word`: "nasa" still finds
    // "NASA".
    if (chosen == last)
        chosen = first;
    const auto index = static_cast<std::size_t>(chosen - offsets_.begin());
    return Entry { entryAt(*chosen), alsoLowercase_[index] ? Kind::alsoLowercase : Kind::alwaysCapital };
}

} // namespace sayloft
