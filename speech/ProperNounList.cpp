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
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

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
        kept.emplace_back(static_cast<uint32_t>(list.written_.size()), lowercase.contains(folded));
        list.written_.append(word);
        list.written_.push_back('\n');
    }
    const auto entryAt = [&](uint32_t offset) {
        const std::string_view all(list.written_);
        return all.substr(offset, all.find('\n', offset) - offset);
    };
    std::stable_sort(kept.begin(), kept.end(), [&](const auto& a, const auto& b) {
        return compareFolded(entryAt(a.first), entryAt(b.first)) < 0;
    });
    // Two capitalised spellings of one word ("Mac" and "MAC"): keep the first, marked as a
    // possible name only, since neither spelling is certain.
    for (const auto& [offset, alsoLower] : kept) {
        if (!list.offsets_.empty() && compareFolded(entryAt(list.offsets_.back()), entryAt(offset)) == 0) {
            list.alsoLowercase_.back() = true;
            continue;
        }
        list.offsets_.push_back(offset);
        list.alsoLowercase_.push_back(alsoLower);
    }
    list.written_.shrink_to_fit();
    list.offsets_.shrink_to_fit();
    return list;
}

const ProperNounList& ProperNounList::installed()
{
    static const ProperNounList list = [] {
        std::ifstream in(installedPath, std::ios::binary);
        if (!in)
            return ProperNounList {};
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        return fromText(text);
    }();
    return list;
}

std::optional<ProperNounList::Entry> ProperNounList::find(std::string_view word) const
{
    const std::string_view all(written_);
    const auto entryAt = [&](uint32_t offset) { return all.substr(offset, all.find('\n', offset) - offset); };
    const auto it = std::lower_bound(offsets_.begin(), offsets_.end(), word,
        [&](uint32_t offset, std::string_view key) { return compareFolded(entryAt(offset), key) < 0; });
    if (it == offsets_.end() || compareFolded(entryAt(*it), word) != 0)
        return std::nullopt;
    const auto index = static_cast<std::size_t>(it - offsets_.begin());
    return Entry { entryAt(*it), alsoLowercase_[index] ? Kind::alsoLowercase : Kind::alwaysCapital };
}

} // namespace sayloft
