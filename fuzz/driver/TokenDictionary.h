#pragma once
// Reads a libFuzzer dictionary (-dict= format): one quoted token a line, optionally after
// "name=", with \\, \" and \xNN escapes; blank lines and # comments are skipped.
//
// Plain functions; any thread. Reading blocks on the file.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sayloft::fuzz {

using Bytes = std::vector<uint8_t>;

// The token of one line, nothing for a blank or comment line, or an error message.
struct DictionaryLine {
    std::optional<Bytes> token;
    std::string error;
};

DictionaryLine parseDictionaryLine(std::string_view line);

// Every token of the file; on a malformed line or an unreadable file, `error` says which.
struct TokenDictionary {
    std::vector<Bytes> tokens;
    std::string error;
};

TokenDictionary readTokenDictionary(const std::string& path);

} // namespace sayloft::fuzz
