// JSON for the asset files and the save file.
//   Values      building and reading a JsonValue
//   Writing     Dump, strings and numbers as the files keep them
//   Parsing     the reader, with every fault named by file, line and column
//   Numbers     exact integer and float reading
#include "engine/serialization/Json.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <iterator>

#include <fmt/format.h>

#include "engine/core/Exceptions.h"
#include "engine/core/Utf8.h"

namespace Engine {

// --- Values ---------------------------------------------------------------

JsonValue JsonValue::Bool(bool value) {
    JsonValue v;
    v._type = Type::Bool;
    v._bool = value;
    return v;
}

// The value is held as text, written by AppendJsonNumber. JSON has no number for NaN or the
// infinities, so that call writes them in quotes; here the value turns into a String and loses the
// quotes, since Dump adds its own. "Infinity" with quotes is 10 characters, and substr(1, 8)
// leaves the bare word.
JsonValue JsonValue::Number(double value) {
    JsonValue v;
    v._type = Type::Number;
    AppendJsonNumber(v._text, value);
    if (!std::isfinite(value)) {
        v._type = Type::String;
        v._text = v._text.substr(1, v._text.size() - 2);
    }
    return v;
}

// The text is taken unchecked and Dump writes it back unchanged, so it must already be a valid
// JSON number. The parser passes only text it has scanned, which keeps 1.50 as 1.50 when a file is
// read and written again.
JsonValue JsonValue::NumberText(std::string text) {
    JsonValue v;
    v._type = Type::Number;
    v._text = std::move(text);
    return v;
}

JsonValue JsonValue::String(std::string value) {
    JsonValue v;
    v._type = Type::String;
    v._text = std::move(value);
    return v;
}

JsonValue JsonValue::Array() {
    JsonValue v;
    v._type = Type::Array;
    return v;
}

JsonValue JsonValue::Object() {
    JsonValue v;
    v._type = Type::Object;
    return v;
}

// Converts the text anew at each call. The strings that Number makes for non-finite values read
// back too, as strtod knows NaN and Infinity.
double JsonValue::AsDouble() const {
    return JsonToDouble(_text);
}

// A linear search in which the first match wins; that matters for parsed objects, which may hold
// the same key twice. The pointer leads into _members, so it must not outlive this value.
const JsonValue* JsonValue::Find(std::string_view key) const {
    for (const auto& member : _members) {
        if (member.first == key) {
            return &member.second;
        }
    }
    return nullptr;
}

// A key already there keeps its place and gets the new value; a new key goes to the end, so Dump
// writes members in the order they were added. The type is neither checked nor changed, and Dump
// writes members only for an Object.
JsonValue& JsonValue::Set(std::string key, JsonValue value) {
    for (auto& member : _members) {
        if (member.first == key) {
            member.second = std::move(value);
            return member.second;
        }
    }
    _members.emplace_back(std::move(key), std::move(value));
    return _members.back().second;
}

const char* JsonValue::TypeName(Type type) {
    switch (type) {
        case Type::Null:
            return "null";
        case Type::Bool:
            return "a boolean";
        case Type::Number:
            return "a number";
        case Type::String:
            return "a string";
        case Type::Array:
            return "an array";
        case Type::Object:
            return "an object";
    }
    return "unknown";
}

// --- Writing --------------------------------------------------------------

namespace {

// A negative indent writes everything on one line; zero breaks lines without indenting them. depth
// is the level of v itself: its children start at depth + 1 and its closing bracket returns to
// depth. With indent 2, an array inside the top object has its items 4 spaces in and its closing
// bracket 2 spaces in.
void DumpTo(const JsonValue& v, std::string& out, int indent, int depth) {
    auto newline = [&](int level) {
        if (indent >= 0) {
            out += '\n';
            out.append(static_cast<size_t>(indent * level), ' ');
        }
    };
    switch (v.GetType()) {
        case JsonValue::Type::Null:
            out += "null";
            break;
        case JsonValue::Type::Bool:
            out += v.AsBool() ? "true" : "false";
            break;
        case JsonValue::Type::Number:
            out += v.Text();
            break;
        case JsonValue::Type::String:
            AppendJsonString(out, v.Text());
            break;
        case JsonValue::Type::Array:
            out += '[';
            for (size_t i = 0; i < v.Items().size(); ++i) {
                if (i) {
                    out += ',';
                }
                newline(depth + 1);
                DumpTo(v.Items()[i], out, indent, depth + 1);
            }
            // Empty containers skip the line break and stay as [] or {}.
            if (!v.Items().empty()) {
                newline(depth);
            }
            out += ']';
            break;
        case JsonValue::Type::Object:
            out += '{';
            for (size_t i = 0; i < v.Members().size(); ++i) {
                if (i) {
                    out += ',';
                }
                newline(depth + 1);
                AppendJsonString(out, v.Members()[i].first);
                out += indent >= 0 ? ": " : ":";
                DumpTo(v.Members()[i].second, out, indent, depth + 1);
            }
            if (!v.Members().empty()) {
                newline(depth);
            }
            out += '}';
            break;
    }
}

// --- Parsing --------------------------------------------------------------

class Parser {
public:
    // Text and source are held as views, so both must outlive the parser.
    Parser(std::string_view text, std::string_view source, const JsonParseOptions& options)
        : _text(text), _source(source), _options(options) {}

    // Accepts exactly one value with white space around it. Empty text fails inside Value, and
    // anything left over fails here.
    JsonValue Document() {
        SkipSpace();
        JsonValue value = Value(0);
        SkipSpace();
        if (_pos != _text.size()) {
            Fail("unexpected text after the end of the document");
        }
        return value;
    }

private:
    [[noreturn]] void Fail(const std::string& what) const {
        size_t line = 1, column = 1;
        for (size_t i = 0; i < _pos && i < _text.size(); ++i) {
            if (_text[i] == '\n') {
                ++line;
                column = 1;
            } else {
                ++column;
            }
        }
        std::string where = _source.empty() ? std::string("JSON") : std::string(_source);
        throw BadFormat(fmt::format("{}: line {}, column {}: {}", where, line, column, what));
    }

    bool AtEnd() const { return _pos >= _text.size(); }
    // The '\0' at the end matches no JSON syntax, so callers can compare without a bounds check. A
    // real zero byte looks the same, hence the separate AtEnd() tests where the message depends on
    // it.
    char Peek() const { return AtEnd() ? '\0' : _text[_pos]; }

    void SkipSpace() {
        while (!AtEnd()) {
            char c = _text[_pos];
            if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
                ++_pos;
            } else {
                break;
            }
        }
    }

    // Near the end substr returns a shorter piece, so "tru" simply fails to match. Only the word
    // itself is compared: in "truex" the x is left for the caller to reject.
    void Expect(std::string_view word) {
        if (_text.substr(_pos, word.size()) != word) {
            Fail("expected a JSON value");
        }
        _pos += word.size();
    }

    // The caller must have skipped white space. The document's own value has depth 0 and each
    // container adds one, which bounds the recursion and so the stack. Plain values count as well:
    // with maxDepth 2, [[1]] passes because the 1 sits at depth 2, while [[[1]]] fails.
    JsonValue Value(int depth) {
        if (depth > _options.maxDepth) {
            Fail(fmt::format("nesting deeper than {} levels", _options.maxDepth));
        }
        if (AtEnd()) {
            Fail("the text ends where a value was expected");
        }
        switch (Peek()) {
            case '{':
                return ObjectValue(depth);
            case '[':
                return ArrayValue(depth);
            case '"':
                return JsonValue::String(StringText());
            case 't':
                Expect("true");
                return JsonValue::Bool(true);
            case 'f':
                Expect("false");
                return JsonValue::Bool(false);
            case 'n':
                Expect("null");
                return JsonValue();
            default:
                if (Peek() == '-' || (Peek() >= '0' && Peek() <= '9')) {
                    return NumberValue();
                }
                Fail(fmt::format("unexpected character '{}'", Peek()));
        }
    }

    JsonValue ObjectValue(int depth) {
        JsonValue object = JsonValue::Object();
        ++_pos;
        SkipSpace();
        // Handled apart from the loop, which demands a key on every turn; that is also how a comma
        // before the closing brace gets refused.
        if (Peek() == '}') {
            ++_pos;
            return object;
        }
        while (true) {
            SkipSpace();
            if (Peek() != '"') {
                Fail(AtEnd() ? "the text ends inside an object" : "expected a key in quotes");
            }
            std::string key = StringText();
            SkipSpace();
            if (Peek() != ':') {
                Fail("expected ':' after a key");
            }
            ++_pos;
            SkipSpace();
            // Appended without looking for an equal key, so duplicates all stay: Find returns the
            // first and Dump writes every one.
            object.Members().emplace_back(std::move(key), Value(depth + 1));
            SkipSpace();
            if (Peek() == ',') {
                ++_pos;
                continue;
            }
            if (Peek() == '}') {
                ++_pos;
                return object;
            }
            Fail(AtEnd() ? "the text ends inside an object" : "expected ',' or '}'");
        }
    }

    // As in ObjectValue, the empty case comes first. After a comma the loop goes straight to
    // Value, so [1,] fails there on the closing bracket.
    JsonValue ArrayValue(int depth) {
        JsonValue array = JsonValue::Array();
        ++_pos;
        SkipSpace();
        if (Peek() == ']') {
            ++_pos;
            return array;
        }
        while (true) {
            SkipSpace();
            array.Push(Value(depth + 1));
            SkipSpace();
            if (Peek() == ',') {
                ++_pos;
                continue;
            }
            if (Peek() == ']') {
                ++_pos;
                return array;
            }
            Fail(AtEnd() ? "the text ends inside an array" : "expected ',' or ']'");
        }
    }

    uint32_t Hex4() {
        // Checked once up front, so the four reads below need no test of their own.
        if (_pos + 4 > _text.size()) {
            Fail("the text ends inside a \\u escape");
        }
        uint32_t value = 0;
        for (int i = 0; i < 4; ++i) {
            char c = _text[_pos++];
            value <<= 4;
            if (c >= '0' && c <= '9') {
                value |= static_cast<uint32_t>(c - '0');
            } else if (c >= 'a' && c <= 'f') {
                value |= static_cast<uint32_t>(c - 'a' + 10);
            } else if (c >= 'A' && c <= 'F') {
                value |= static_cast<uint32_t>(c - 'A' + 10);
            } else {
                // Step back so that Fail reports the bad digit and not the character after it.
                --_pos;
                Fail("bad hex digit in a \\u escape");
            }
        }
        return value;
    }

    // Called with _pos on the opening quote, for keys and for values; returns the decoded text and
    // leaves _pos just past the closing quote.
    std::string StringText() {
        ++_pos;  // opening quote
        std::string out;
        while (true) {
            // Copy the plain run in one go.
            size_t start = _pos;
            while (!AtEnd()) {
                // Unsigned, because where char is signed the bytes of a non-ASCII UTF-8 character
                // would be negative and pass for control characters. Such bytes are copied as they
                // are, without a check of the encoding.
                unsigned char c = static_cast<unsigned char>(_text[_pos]);
                if (c == '"' || c == '\\' || c < 0x20) {
                    break;
                }
                ++_pos;
            }
            out.append(_text.data() + start, _pos - start);
            if (AtEnd()) {
                Fail("the text ends inside a string");
            }
            char c = _text[_pos];
            if (c == '"') {
                ++_pos;
                return out;
            }
            if (c != '\\') {
                Fail("a control character inside a string must be escaped");
            }
            ++_pos;
            if (AtEnd()) {
                Fail("the text ends inside a string");
            }
            char e = _text[_pos++];
            switch (e) {
                case '"':
                    out += '"';
                    break;
                case '\\':
                    out += '\\';
                    break;
                case '/':
                    out += '/';
                    break;
                case 'b':
                    out += '\b';
                    break;
                case 'f':
                    out += '\f';
                    break;
                case 'n':
                    out += '\n';
                    break;
                case 'r':
                    out += '\r';
                    break;
                case 't':
                    out += '\t';
                    break;
                case 'u': {
                    uint32_t cp = Hex4();
                    if (cp >= 0xD800 && cp <= 0xDBFF) {
                        if (_text.substr(_pos, 2) != "\\u") {
                            Fail("a lone high surrogate in a \\u escape");
                        }
                        _pos += 2;
                        uint32_t low = Hex4();
                        if (low < 0xDC00 || low > 0xDFFF) {
                            Fail("a bad low surrogate in a \\u escape");
                        }
                        cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                    } else if (cp >= 0xDC00 && cp <= 0xDFFF) {
                        Fail("a lone low surrogate in a \\u escape");
                    }
                    AppendUtf8(out, cp);
                    break;
                }
                default:
                    --_pos;
                    Fail(fmt::format("unknown escape '\\{}'", e));
            }
        }
    }

    // Checks the grammar but converts nothing: the text is kept, and the JsonTo functions decide
    // later whether it fits the type asked for. That way large 64-bit integers do not lose digits
    // by passing through a double.
    JsonValue NumberValue() {
        size_t start = _pos;
        auto digits = [&] {
            size_t before = _pos;
            while (!AtEnd() && Peek() >= '0' && Peek() <= '9') {
                ++_pos;
            }
            return _pos - before;
        };
        if (Peek() == '-') {
            ++_pos;
        }
        // A leading zero ends the integer part. In 012 the number is just 0, and the caller then
        // rejects the 1 as out of place.
        if (Peek() == '0') {
            ++_pos;
        } else if (digits() == 0) {
            Fail("expected a digit");
        }
        if (Peek() == '.') {
            ++_pos;
            if (digits() == 0) {
                Fail("expected a digit after the decimal point");
            }
        }
        if (Peek() == 'e' || Peek() == 'E') {
            ++_pos;
            if (Peek() == '+' || Peek() == '-') {
                ++_pos;
            }
            if (digits() == 0) {
                Fail("expected a digit in the exponent");
            }
        }
        // Tested after the scan, so 400 characters still pass and the reported position is the end
        // of the number.
        if (_pos - start > 400) {
            Fail("a number longer than 400 characters");
        }
        return JsonValue::NumberText(std::string(_text.substr(start, _pos - start)));
    }

    std::string_view _text;
    std::string_view _source;
    JsonParseOptions _options;
    // The next byte to read. It never passes the end of _text, which the substr calls rely on,
    // since substr throws for a start beyond the end.
    size_t _pos = 0;
};

}  // namespace

std::string JsonValue::Dump(int indent) const {
    std::string out;
    DumpTo(*this, out, indent, 0);
    return out;
}

JsonValue ParseJson(std::string_view text, std::string_view source,
                    const JsonParseOptions& options) {
    return Parser(text, source, options).Document();
}

// Copies runs of plain text whole and breaks them only at a quote, a backslash or a control
// character. Slashes and non-ASCII bytes go out unchanged. What it writes, StringText reads back
// to the same text.
void AppendJsonString(std::string& out, std::string_view text) {
    static const char* kHex = "0123456789abcdef";
    out += '"';
    size_t start = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (c != '"' && c != '\\' && c >= 0x20) {
            continue;
        }
        out.append(text.data() + start, i - start);
        // The next run begins after the escaped character, which the switch writes in its own
        // form.
        start = i + 1;
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\b':
                out += "\\b";
                break;
            case '\f':
                out += "\\f";
                break;
            default:
                out += "\\u00";
                out += kHex[c >> 4];
                out += kHex[c & 0xF];
        }
    }
    // The run after the last escape, or the whole text when nothing needed one.
    out.append(text.data() + start, text.size() - start);
    out += '"';
}

namespace {
// fmt writes the shortest text that reads back as the same value of type F. The type must
// therefore stay float for floats: 0.1f gives 0.1, but widened to double it would give
// 0.10000000149011612. Non-finite values become quoted strings, so the output stays valid JSON.
template <class F>
void AppendFloating(std::string& out, F value) {
    if (std::isnan(value)) {
        out += "\"NaN\"";
    } else if (std::isinf(value)) {
        out += value > 0 ? "\"Infinity\"" : "\"-Infinity\"";
    } else {
        fmt::format_to(std::back_inserter(out), "{}", value);
    }
}
}  // namespace

void AppendJsonNumber(std::string& out, float value) {
    AppendFloating(out, value);
}
void AppendJsonNumber(std::string& out, double value) {
    AppendFloating(out, value);
}
void AppendJsonNumber(std::string& out, int64_t value) {
    // The longest value, -9223372036854775808, takes 20 characters, so to_chars cannot run out of
    // room and ec needs no test.
    char buffer[24];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof(buffer), value);
    out.append(buffer, end);
}
// Separate from the signed overload because values above 9223372036854775807 do not fit int64_t;
// the largest also has 20 digits.
void AppendJsonNumber(std::string& out, uint64_t value) {
    char buffer[24];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof(buffer), value);
    out.append(buffer, end);
}

// --- Numbers --------------------------------------------------------------

namespace {
// An integer written as 3.0 or 1e3 still counts, as long as it is exact.
std::optional<double> IntegralDouble(std::string_view text) {
    double d = JsonToDouble(text);
    // The limit is 2^53; above it a double can no longer hold every integer, so the result might
    // not be the number written. 1e3 gives 1000, while 2.5 and 1e400, which overflows to infinity,
    // give nothing.
    if (std::isfinite(d) && std::floor(d) == d && std::fabs(d) <= 9007199254740992.0) {
        return d;
    }
    return std::nullopt;
}
}  // namespace

std::optional<int64_t> JsonToInt64(std::string_view text) {
    int64_t value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The end must be reached too: for 1e3, from_chars stops at the e and reports success with the
    // value 1.
    if (ec == std::errc() && end == text.data() + text.size()) {
        return value;
    }
    // Only text with a fraction or an exponent goes through a double. A plain integer out of range
    // has neither and returns nothing, instead of being rounded.
    if (text.find_first_of(".eE") != std::string_view::npos) {
        if (auto d = IntegralDouble(text)) {
            return static_cast<int64_t>(*d);
        }
    }
    return std::nullopt;
}

std::optional<uint64_t> JsonToUInt64(std::string_view text) {
    // from_chars takes no minus sign for unsigned types, so negative text goes through the signed
    // reader: -0 and -0.0 give 0, and -1 gives nothing.
    if (!text.empty() && text[0] == '-') {
        auto signedValue = JsonToInt64(text);
        if (signedValue && *signedValue == 0) {
            return 0;
        }
        return std::nullopt;
    }
    uint64_t value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec == std::errc() && end == text.data() + text.size()) {
        return value;
    }
    // The 2^53 limit holds here as well: 1e19 would fit uint64_t but is refused in this form,
    // while the same number written out in digits is read above.
    if (text.find_first_of(".eE") != std::string_view::npos) {
        if (auto d = IntegralDouble(text)) {
            return static_cast<uint64_t>(*d);
        }
    }
    return std::nullopt;
}

float JsonToFloat(std::string_view text) {
    // strtof reads the decimal text straight to the nearest float: no double rounding.
    std::string buffer(text);
    // The copy supplies the terminating zero that strtof needs and a string_view may lack. Failure
    // is not reported: text with no number at its start gives 0, and 1e39 gives infinity.
    return std::strtof(buffer.c_str(), nullptr);
}

// The same rules as JsonToFloat, with the range of a double; IntegralDouble tests for infinity
// because of them.
double JsonToDouble(std::string_view text) {
    std::string buffer(text);
    return std::strtod(buffer.c_str(), nullptr);
}

}  // namespace Engine
