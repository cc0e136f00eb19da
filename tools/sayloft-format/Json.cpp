/*
 * Reads one JSON value by recursive descent and writes strings back as JSON literals. The parser
 * moves a single byte cursor over the input: a value is chosen by its first byte, arrays and
 * objects call back into the value step one level deeper, and each step leaves the cursor just
 * past what it read. A failing step records a message and returns false, which its callers pass
 * straight up, so a partly filled value is dropped at the top. Writing is separate and shares no
 * state with the parser.
 */
#include "Json.h"

#include "text/Text.h"

#include <cstdlib>

namespace sayloft::json {
namespace {

// The outermost value has depth 0, so a value may sit inside 64 arrays or objects, and one inside
// 65 is refused.
constexpr int maximumDepth = 64;

// Serves a single run, since the cursor and the error are not reset. It holds only a view, so the
// input must outlive it.
class Parser {
public:
    explicit Parser(std::string_view input)
        : input_(input)
    {
    }

    ParseResult run()
    {
        skipWhitespace();
        Value value;
        if (!parseValue(value, 0))
            return {std::nullopt, error_};
        skipWhitespace();
        if (position_ != input_.size())
            return {std::nullopt, "unexpected characters after the value at byte " + std::to_string(position_)};
        return {std::move(value), {}};
    }

private:
    // Keeps the first message and returns false, so that a step can record an error and leave in
    // one statement. The offset is the cursor's place at that moment, which may already be past
    // the offending byte.
    bool fail(const std::string& message)
    {
        if (error_.empty())
            error_ = message + " at byte " + std::to_string(position_);
        return false;
    }

    void skipWhitespace()
    {
        while (position_ < input_.size()
            && (input_[position_] == ' ' || input_[position_] == '\t' || input_[position_] == '\n' || input_[position_] == '\r'))
            ++position_;
    }

    // Near the end of the input substr gives a shorter piece, so "tru" simply compares unequal.
    // Only the literal's own length is checked: in "nullx" the "x" is left for the caller to
    // reject.
    bool consumeLiteral(std::string_view literal)
    {
        if (input_.substr(position_, literal.size()) != literal)
            return fail("unknown literal");
        position_ += literal.size();
        return true;
    }

    // Expects white space to be skipped already. Whatever matches no other first byte is tried as
    // a number, so a stray character is reported by parseNumber.
    bool parseValue(Value& value, int depth)
    {
        if (depth > maximumDepth)
            return fail("nesting too deep");
        if (position_ >= input_.size())
            return fail("unexpected end of input");
        switch (input_[position_]) {
        case 'n':
            value.kind = Value::Kind::null;
            return consumeLiteral("null");
        case 't':
            value.kind = Value::Kind::boolean;
            value.boolean = true;
            return consumeLiteral("true");
        case 'f':
            value.kind = Value::Kind::boolean;
            value.boolean = false;
            return consumeLiteral("false");
        case '"':
            value.kind = Value::Kind::string;
            return parseString(value.string);
        case '[':
            value.kind = Value::Kind::array;
            return parseArray(value, depth);
        case '{':
            value.kind = Value::Kind::object;
            return parseObject(value, depth);
        default:
            value.kind = Value::Kind::number;
            return parseNumber(value.number);
        }
    }

    bool parseArray(Value& value, int depth)
    {
        ++position_;
        skipWhitespace();
        // The empty array is settled before the loop, because the loop demands an element after
        // each comma. That is also what makes "[1,]" an error.
        if (position_ < input_.size() && input_[position_] == ']') {
            ++position_;
            return true;
        }
        while (true) {
            skipWhitespace();
            Value element;
            if (!parseValue(element, depth + 1))
                return false;
            value.array.push_back(std::move(element));
            skipWhitespace();
            if (position_ >= input_.size())
                return fail("unterminated array");
            if (input_[position_] == ']') {
                ++position_;
                return true;
            }
            if (input_[position_] != ',')
                return fail("expected , or ]");
            ++position_;
        }
    }

    bool parseObject(Value& value, int depth)
    {
        ++position_;
        skipWhitespace();
        if (position_ < input_.size() && input_[position_] == '}') {
            ++position_;
            return true;
        }
        while (true) {
            skipWhitespace();
            if (position_ >= input_.size() || input_[position_] != '"')
                return fail("expected a member name");
            std::u16string key;
            if (!parseString(key))
                return false;
            skipWhitespace();
            if (position_ >= input_.size() || input_[position_] != ':')
                return fail("expected :");
            ++position_;
            skipWhitespace();
            Value member;
            if (!parseValue(member, depth + 1))
                return false;
            // Repeated keys are all kept, in input order; find decides which one counts.
            value.object.emplace_back(std::move(key), std::move(member));
            skipWhitespace();
            if (position_ >= input_.size())
                return fail("unterminated object");
            if (input_[position_] == '}') {
                ++position_;
                return true;
            }
            if (input_[position_] != ',')
                return fail("expected , or }");
            ++position_;
        }
    }

    // Starts just after the "u" and takes four hex digits, high digit first: "00e9" goes through
    // 0, 0, 0xE and ends at 0xE9. The length is checked up front, so the loop can read without a
    // test of its own.
    bool parseHex4(char16_t& unit)
    {
        if (position_ + 4 > input_.size())
            return fail("short \\u escape");
        unsigned value = 0;
        for (int i = 0; i < 4; ++i) {
            const char c = input_[position_++];
            value <<= 4;
            if (c >= '0' && c <= '9')
                value |= static_cast<unsigned>(c - '0');
            else if (c >= 'a' && c <= 'f')
                value |= static_cast<unsigned>(c - 'a' + 10);
            else if (c >= 'A' && c <= 'F')
                value |= static_cast<unsigned>(c - 'A' + 10);
            else
                return fail("bad \\u escape");
        }
        unit = static_cast<char16_t>(value);
        return true;
    }

    // Starts on the opening quote. Plain bytes are gathered into runs and converted a run at a
    // time, so a multi-byte character reaches the conversion whole. Scanning by byte works because
    // no byte of a multi-byte UTF-8 character can equal a quote or a backslash.
    bool parseString(std::u16string& out)
    {
        ++position_;
        std::size_t runStart = position_;
        const auto flushRun = [&] {
            out += text::fromUtf8(input_.substr(runStart, position_ - runStart));
        };
        while (position_ < input_.size()) {
            const char c = input_[position_];
            if (c == '"') {
                flushRun();
                ++position_;
                return true;
            }
            // Without the cast, a platform with signed char would see bytes from 0x80 up as
            // negative and refuse non-ASCII text.
            if (static_cast<unsigned char>(c) < 0x20)
                return fail("control character in string");
            if (c != '\\') {
                ++position_;
                continue;
            }
            // The run must be flushed while the cursor is still on the backslash, or the backslash
            // would be copied too.
            flushRun();
            ++position_;
            if (position_ >= input_.size())
                return fail("unterminated escape");
            const char escape = input_[position_++];
            switch (escape) {
            case '"': out += u'"'; break;
            case '\\': out += u'\\'; break;
            case '/': out += u'/'; break;
            case 'b': out += u'\b'; break;
            case 'f': out += u'\f'; break;
            case 'n': out += u'\n'; break;
            case 'r': out += u'\r'; break;
            case 't': out += u'\t'; break;
            case 'u': {
                char16_t unit = 0;
                // Each escape adds one UTF-16 unit, so two escapes in a row that hold a high and a
                // low surrogate form their pair without further work.
                if (!parseHex4(unit))
                    return false;
                out += unit; // a lone surrogate is kept as it was written
                break;
            }
            default:
                return fail("unknown escape");
            }
            // The next run begins after the escape, so its raw bytes are not copied a second time.
            runStart = position_;
        }
        return fail("unterminated string");
    }

    // Checks the JSON grammar by hand first, because strtod also takes forms that JSON lacks, such
    // as hexadecimal or "inf". "0" and "-0.5" pass, while "01", "1." and "1e" fail.
    bool parseNumber(double& number)
    {
        const std::size_t start = position_;
        if (position_ < input_.size() && input_[position_] == '-')
            ++position_;
        const auto digits = [&] {
            const std::size_t before = position_;
            while (position_ < input_.size() && input_[position_] >= '0' && input_[position_] <= '9')
                ++position_;
            return position_ - before;
        };
        const std::size_t integerStart = position_;
        const std::size_t integerDigits = digits();
        if (integerDigits == 0)
            return fail("unexpected character");
        if (integerDigits > 1 && input_[integerStart] == '0')
            return fail("leading zero");
        if (position_ < input_.size() && input_[position_] == '.') {
            ++position_;
            if (digits() == 0)
                return fail("digits expected after .");
        }
        if (position_ < input_.size() && (input_[position_] == 'e' || input_[position_] == 'E')) {
            ++position_;
            if (position_ < input_.size() && (input_[position_] == '+' || input_[position_] == '-'))
                ++position_;
            if (digits() == 0)
                return fail("digits expected in exponent");
        }
        // strtod needs a terminated string, which a view into the input does not give. A literal
        // too large for a double, such as 1e999, becomes infinity and not an error.
        const std::string literal(input_.substr(start, position_ - start));
        number = std::strtod(literal.c_str(), nullptr);
        return true;
    }

    std::string_view input_;
    std::size_t position_ = 0;
    std::string error_;
};

// Splits the code point into six-bit groups behind a lead byte: U+00E9 gives 0xC3 (0xC0 with 3)
// and 0xA9 (0x80 with 0x29). Surrogates must be kept out by the caller, as their three bytes would
// not be valid UTF-8.
void appendUtf8(std::string& out, char32_t c)
{
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

void appendEscape(std::string& out, char16_t unit)
{
    static const char hex[] = "0123456789abcdef";
    out += "\\u";
    for (int shift = 12; shift >= 0; shift -= 4)
        out += hex[(unit >> shift) & 0xF];
}

} // namespace

// Searches from the back so that the last of several equal keys is found first. The pointer leads
// into this value and holds only while its members stay unchanged.
const Value* Value::find(std::u16string_view key) const
{
    for (auto member = object.rbegin(); member != object.rend(); ++member) {
        if (member->first == key)
            return &member->second;
    }
    return nullptr;
}

ParseResult parse(std::string_view utf8)
{
    return Parser(utf8).run();
}

std::string quoted(std::u16string_view text)
{
    std::string out = "\"";
    out.reserve(text.size() + 2);
    for (std::size_t i = 0; i < text.size(); i = text::nextCodePointIndex(text, i)) {
        const char32_t c = text::codePointAt(text, i);
        switch (c) {
        case U'"': out += "\\\""; break;
        case U'\\': out += "\\\\"; break;
        case U'\n': out += "\\n"; break;
        case U'\r': out += "\\r"; break;
        case U'\t': out += "\\t"; break;
        case U'\b': out += "\\b"; break;
        case U'\f': out += "\\f"; break;
        default:
            // Control characters without a short form must be escaped in JSON, and a lone
            // surrogate has no UTF-8 form. Both fit in one unit, so the cast loses nothing.
            if (c < 0x20 || (c >= 0xD800 && c <= 0xDFFF))
                appendEscape(out, static_cast<char16_t>(c));
            else
                appendUtf8(out, c);
        }
    }
    out += '"';
    return out;
}

} // namespace sayloft::json
