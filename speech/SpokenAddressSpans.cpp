#include "speech/SpokenAddressSpans.h"

#include <array>
#include <cstddef>

namespace sayloft::WrittenForm {
namespace {

constexpr std::array topLevelDomains {
    std::string_view("com"), std::string_view("org"), std::string_view("net"), std::string_view("edu"),
    std::string_view("gov"), std::string_view("io"), std::string_view("co"), std::string_view("uk"),
    std::string_view("de"), std::string_view("fr"), std::string_view("ca"), std::string_view("us"),
    std::string_view("eu"), std::string_view("au"), std::string_view("info"), std::string_view("biz"),
    std::string_view("app"), std::string_view("dev"), std::string_view("ai"), std::string_view("me"),
    std::string_view("tv"),
};

// Words that join two pieces of an address ("first underscore last", "my dash site").
constexpr std::array joiners {
    std::string_view("dot"), std::string_view("underscore"), std::string_view("dash"),
    std::string_view("hyphen"),
};

bool isTopLevelDomain(std::string_view word)
{
    for (auto tld : topLevelDomains)
        if (word == tld)
            return true;
    return false;
}

bool isJoiner(std::string_view word)
{
    for (auto joiner : joiners)
        if (word == joiner)
            return true;
    return false;
}

} // namespace

std::vector<bool> spokenAddressWords(const std::vector<std::string_view>& words)
{
    const std::size_t n = words.size();
    std::vector<bool> inside(n, false);
    // A host ends in "dot" and a known top-level domain; walk back over joined pieces, then
    // over an "at" and the local part in front of it.
    for (std::size_t end = 2; end < n; ++end) {
        if (!isTopLevelDomain(words[end]) || words[end - 1] != "dot")
            continue;
        std::size_t start = end - 2;
        while (start >= 2 && isJoiner(words[start - 1]))
            start -= 2;
        if (start >= 2 && words[start - 1] == "at") {
            start -= 2;
            while (start >= 2 && isJoiner(words[start - 1]))
                start -= 2;
        }
        for (std::size_t i = start; i <= end; ++i)
            inside[i] = true;
    }
    return inside;
}

} // namespace sayloft::WrittenForm
