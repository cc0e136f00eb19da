#pragma once
// The sayloft-format tool's answer to a {"wer": {"reference": …, "hypothesis": …}} line: the
// normalised words of both texts, the counts, the error fraction and the alignment's ops.
#include "Json.h"

#include <string>

namespace sayloft {

// One JSON line (without the line feed): the score, or {"error": …} when the request is malformed.
std::string werAnswer(const json::Value& request);

} // namespace sayloft
