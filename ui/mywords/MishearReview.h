#pragma once
// Cuts a past dictation into words the user can tap in My Words: each token keeps the word as
// written (for display) and its seed, the word without the punctuation at its ends (what a tap
// copies into "I hear…"). Pure functions over values; any thread.
#include <QString>

#include <vector>

namespace sayloft::MishearReview {

struct Token {
    int id = 0;      // position among all tokens of its text, from 0
    QString display; // the piece between two runs of white space, unchanged
    QString seed;    // display without non-alphanumerics at its ends; empty when it has none
    bool operator==(const Token&) const = default;
};

// Pieces between runs of Unicode white space, in text order; no empty pieces.
std::vector<Token> tokens(const QString& text);
// The run from the first to the last letter, mark or number (by scalar), else empty.
QString seed(const QString& word);
// The field text after a tap on a word with this seed: unchanged when the seed is blank or the
// field's last space-separated word already equals it ignoring case; else appended after a space.
QString appendingSeed(const QString& seed, const QString& field);

} // namespace sayloft::MishearReview
