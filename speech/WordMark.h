#pragma once
// The mark written after a recognised word. A plain value.
namespace sayloft {

enum class WordMark {
    none,
    comma,
    fullStop, // ends a sentence; written "." or "?" by the sentence's kind
};

} // namespace sayloft
