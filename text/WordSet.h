#pragma once
// An immutable set of words, looked up exactly (callers fold the word first).
#include <algorithm>
#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace sayloft {

class WordSet {
public:
    WordSet(std::initializer_list<std::u16string_view> words)
        : entries_(words.begin(), words.end())
        , sorted_(entries_)
    {
        std::sort(sorted_.begin(), sorted_.end());
        sorted_.erase(std::unique(sorted_.begin(), sorted_.end()), sorted_.end());
    }

    bool contains(std::u16string_view word) const
    {
        return std::binary_search(sorted_.begin(), sorted_.end(), word,
            [](std::u16string_view a, std::u16string_view b) { return a < b; });
    }

    // Number of distinct words.
    std::size_t size() const { return sorted_.size(); }
    // The words in the order they were given (for patterns that build an alternation).
    const std::vector<std::u16string>& entries() const { return entries_; }

private:
    std::vector<std::u16string> entries_;
    std::vector<std::u16string> sorted_;
};

} // namespace sayloft
