/*
 * Checks a scoring request, has the two texts aligned and builds the answer as JSON text by hand.
 * Strings from the request go through json::quoted, which keeps quotes and line feeds from
 * breaking the single output line. The counts come from the alignment, and the hits and the rate
 * are derived from them here.
 */
#include "WerAnswer.h"

#include "text/Text.h"
#include "text/WordErrorRate.h"

#include <charconv>
#include <vector>

namespace sayloft {
namespace {

std::string words(const std::vector<std::u16string>& list)
{
    std::string out = "[";
    for (std::size_t k = 0; k < list.size(); ++k)
        out += (k ? "," : "") + json::quoted(list[k]);
    return out + "]";
}

std::string optionalWord(const std::optional<std::u16string>& word)
{
    return word ? json::quoted(*word) : std::string("null");
}

// Shortest text that reads back as the same double.
std::string number(double value)
{
    // The shortest form of a double takes at most 24 characters, so the buffer has room to spare.
    char buffer[32];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    return ec == std::errc() ? std::string(buffer, end) : std::string("0");
}

} // namespace

std::string werAnswer(const json::Value& request)
{
    // A request that is not an object leaves both pointers null, so it gets the same error as a
    // missing or non-string member.
    const json::Value* reference = request.kind == json::Value::Kind::object ? request.find(u"reference") : nullptr;
    const json::Value* hypothesis = request.kind == json::Value::Kind::object ? request.find(u"hypothesis") : nullptr;
    if (reference == nullptr || reference->kind != json::Value::Kind::string || hypothesis == nullptr
        || hypothesis->kind != json::Value::Kind::string)
        return "{\"error\":\"\\\"wer\\\" must be an object with string \\\"reference\\\" and \\\"hypothesis\\\"\"}";

    const WER::Result result = WER::compute(reference->string, hypothesis->string);
    const int errors = result.substitutions + result.deletions + result.insertions;
    // Each reference word is hit, substituted or deleted, so the hits are what remains; insertions
    // use up no reference word.
    const int hits = result.referenceWords - result.substitutions - result.deletions;
    // Errors per reference word (it can pass 1); with no reference words, 1 for any error.
    const double rate = result.referenceWords >= 1 ? static_cast<double>(errors) / result.referenceWords : (errors > 0 ? 1.0 : 0.0);

    std::string ops = "[";
    for (const WER::Token& token : result.tokens) {
        // The text starts as "[" alone, so a length above 1 means that an op is already there and
        // a comma is due.
        if (ops.size() > 1)
            ops += ",";
        ops += "{\"op\":\"" + std::string(WER::opName(token.op)) + "\",\"ref\":" + optionalWord(token.ref)
            + ",\"hyp\":" + optionalWord(token.hyp) + "}";
    }
    ops += "]";
    // The result holds aligned steps and not the two word lists, so both texts are normalised
    // again for the answer.
    return "{\"referenceWords\":" + words(WER::normalizedWords(reference->string))
        + ",\"hypothesisWords\":" + words(WER::normalizedWords(hypothesis->string))
        + ",\"substitutions\":" + std::to_string(result.substitutions)
        + ",\"deletions\":" + std::to_string(result.deletions)
        + ",\"insertions\":" + std::to_string(result.insertions)
        + ",\"hits\":" + std::to_string(hits)
        + ",\"wer\":" + number(rate)
        + ",\"ops\":" + ops + "}";
}

} // namespace sayloft
