#pragma once
// Finds web and e-mail addresses spoken as words ("sam at example dot com",
// "www dot example dot org"), so that the written form puts no capital and no mark inside
// one: the formatter turns them into addresses later. Pure functions; any thread.
#include <string_view>
#include <vector>

namespace sayloft::WrittenForm {

// For each word, whether it belongs to a spoken address.
std::vector<bool> spokenAddressWords(const std::vector<std::string_view>& words);

} // namespace sayloft::WrittenForm
