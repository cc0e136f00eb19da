#pragma once
// The small JSON reader and writer of the sayloft-format tool: one value per line, strings
// kept as UTF-16 so lone surrogates written as \u escapes survive a round trip.
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace sayloft::json {

struct Value {
    enum class Kind { null, boolean, number, string, array, object };

    Kind kind = Kind::null;
    bool boolean = false;
    double number = 0;
    std::u16string string;
    std::vector<Value> array;
    std::vector<std::pair<std::u16string, Value>> object;

    // The member's value (the last one when a key repeats), or null when absent.
    const Value* find(std::u16string_view key) const;
};

struct ParseResult {
    std::optional<Value> value;
    std::string error; // set when value is empty
};

// Parses exactly one JSON value (white space around it allowed). Invalid UTF-8 inside strings
// becomes U+FFFD; nesting deeper than 64 levels is an error rather than a deep recursion.
ParseResult parse(std::string_view utf8);

// A JSON string literal (with its quotes) in UTF-8; lone surrogates are written as \u escapes.
std::string quoted(std::u16string_view text);

} // namespace sayloft::json
