// sayloft-format: runs the transcript formatter over JSON Lines on stdin.
//
// Each input line is {"text": string, "level": "off" | "tidy" | "format",
// "capitalizeFirst": bool, "atLineStart": bool}; each output line is
// {"text": string, "fallbackReason": string or null}, with "edits": [rule ids, in order] at the
// Format level, or {"error": "..."} for a line that cannot be read. The tool always goes on to
// the next line.
//
// A line {"wer": {"reference": string, "hypothesis": string}} is scored instead: the answer
// holds the normalised words, the counts, the error fraction and the alignment's ops in order.
#include "Json.h"
#include "WerAnswer.h"

#include "format/FormatLevel.h"
#include "format/tidy/TidyLevel.h"
#include "text/Text.h"

#include <iostream>
#include <optional>
#include <string>
#include <vector>

namespace {

using sayloft::json::Value;

struct Request {
    std::u16string text;
    std::u16string level;
    bool capitalizeFirst = true;
    bool atLineStart = true;
};

struct Response {
    std::u16string text;
    std::optional<std::u16string> fallbackReason;
    std::optional<std::vector<std::u16string>> edits; // rule ids; only the Format level has them
};

std::string errorLine(const std::string& message)
{
    return "{\"error\":" + sayloft::json::quoted(sayloft::text::fromUtf8(message)) + "}";
}

// Reads a request, or gives the reason it cannot.
std::optional<Request> readRequest(const Value& value, std::string& error)
{
    if (value.kind != Value::Kind::object) {
        error = "the line is not a JSON object";
        return std::nullopt;
    }
    Request request;
    const Value* text = value.find(u"text");
    if (text == nullptr || text->kind != Value::Kind::string) {
        error = "\"text\" must be a string";
        return std::nullopt;
    }
    request.text = text->string;
    const Value* level = value.find(u"level");
    if (level == nullptr || level->kind != Value::Kind::string) {
        error = "\"level\" must be \"off\", \"tidy\" or \"format\"";
        return std::nullopt;
    }
    request.level = level->string;
    for (const auto& [key, flag] : {std::pair{u"capitalizeFirst", &request.capitalizeFirst},
             std::pair{u"atLineStart", &request.atLineStart}}) {
        const Value* member = value.find(key);
        if (member == nullptr)
            continue;
        if (member->kind != Value::Kind::boolean) {
            error = "\"" + sayloft::text::toUtf8(key) + "\" must be true or false";
            return std::nullopt;
        }
        *flag = member->boolean;
    }
    return request;
}

// The formatter's answer for one request.
std::optional<Response> run(const Request& request, std::string& error)
{
    if (request.level == u"off")
        return Response{request.text, std::nullopt, std::nullopt};
    if (request.level == u"tidy")
        return Response{sayloft::DeterministicFormat::tidyLevel(request.text, request.capitalizeFirst, request.atLineStart),
            std::nullopt, std::nullopt};
    if (request.level == u"format") {
        sayloft::DeterministicFormat::Result result
            = sayloft::DeterministicFormat::format(request.text, request.capitalizeFirst, request.atLineStart);
        std::vector<std::u16string> rules;
        for (sayloft::FormatEdit& edit : result.edits)
            rules.push_back(std::move(edit.rule));
        return Response{std::move(result.text), std::move(result.fallbackReason), std::move(rules)};
    }
    error = "\"level\" must be \"off\", \"tidy\" or \"format\"";
    return std::nullopt;
}

std::string answer(const std::string& line)
{
    const sayloft::json::ParseResult parsed = sayloft::json::parse(line);
    if (!parsed.value)
        return errorLine("invalid JSON: " + parsed.error);
    if (parsed.value->kind == Value::Kind::object && parsed.value->find(u"wer") != nullptr)
        return sayloft::werAnswer(*parsed.value->find(u"wer"));
    std::string error;
    const std::optional<Request> request = readRequest(*parsed.value, error);
    if (!request)
        return errorLine(error);
    const std::optional<Response> response = run(*request, error);
    if (!response)
        return errorLine(error);
    std::string out = "{\"text\":" + sayloft::json::quoted(response->text) + ",\"fallbackReason\":"
        + (response->fallbackReason ? sayloft::json::quoted(*response->fallbackReason) : std::string("null"));
    if (response->edits) {
        out += ",\"edits\":[";
        for (std::size_t i = 0; i < response->edits->size(); ++i)
            out += (i == 0 ? "" : ",") + sayloft::json::quoted((*response->edits)[i]);
        out += "]";
    }
    return out + "}";
}

} // namespace

int main()
{
    std::ios::sync_with_stdio(false);
    std::string line;
    while (std::getline(std::cin, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        std::cout << answer(line) << '\n';
        std::cout.flush();
    }
    return 0;
}
