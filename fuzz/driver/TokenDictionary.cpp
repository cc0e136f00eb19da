/*
 * Turns dictionary text into byte tokens: each line of the file is trimmed, cut down to what
 * stands between its first and last quote, and has its escapes decoded. Errors travel as text and
 * an empty error string means success, so a skipped line is a result with neither token nor error.
 * Reading stops at the first bad line and hands back only the message, without the tokens gathered
 * so far.
 */
#include "TokenDictionary.h"

#include <fstream>

namespace sayloft::fuzz {

namespace {

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

std::string_view trimmed(std::string_view s)
{
    // The carriage return is in the set because the file is opened in binary mode, where a CRLF
    // line keeps it.
    const auto first = s.find_first_not_of(" \t\r");
    if (first == std::string_view::npos)
        return {};
    return s.substr(first, s.find_last_not_of(" \t\r") - first + 1);
}

} // namespace

DictionaryLine parseDictionaryLine(std::string_view line)
{
    line = trimmed(line);
    if (line.empty() || line.front() == '#')
        return {};
    const auto open = line.find('"');
    // The size test stops a lone quote from serving as both the opening and the closing one; the
    // body length below would then wrap around.
    if (open == std::string_view::npos || line.size() < open + 2 || line.back() != '"')
        return {std::nullopt, "a token must stand in double quotes"};
    const std::string_view body = line.substr(open + 1, line.size() - open - 2);
    Bytes token;
    for (std::size_t i = 0; i < body.size(); ++i) {
        if (body[i] != '\\') {
            token.push_back(static_cast<uint8_t>(body[i]));
            continue;
        }
        if (i + 1 >= body.size())
            return {std::nullopt, "a token ends in a lone backslash"};
        const char next = body[++i];
        if (next == '\\' || next == '"') {
            token.push_back(static_cast<uint8_t>(next));
        } else if (next == 'x' && i + 2 < body.size() && hexValue(body[i + 1]) >= 0 && hexValue(body[i + 2]) >= 0) {
            // For \x41 this gives 4 * 16 + 1 = 65; the index then skips both digits.
            token.push_back(static_cast<uint8_t>(hexValue(body[i + 1]) * 16 + hexValue(body[i + 2])));
            i += 2;
        } else {
            return {std::nullopt, "unknown escape in a token (only \\\\, \\\" and \\xNN)"};
        }
    }
    if (token.empty())
        return {std::nullopt, "an empty token"};
    return {std::move(token), {}};
}

TokenDictionary readTokenDictionary(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return {{}, "cannot read the dictionary " + path};
    TokenDictionary dictionary;
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        DictionaryLine parsed = parseDictionaryLine(line);
        if (!parsed.error.empty())
            return {{}, path + ":" + std::to_string(number) + ": " + parsed.error};
        if (parsed.token)
            dictionary.tokens.push_back(std::move(*parsed.token));
    }
    return dictionary;
}

} // namespace sayloft::fuzz
