/*
 * Words the refusals for JSON values of the wrong kind, and converts between text and JSON values.
 * The codecs call the message functions with the value they met and the phrase for what they
 * expected; invalid_type gets its middle part from describe_unexpected. parse turns the library's
 * exceptions into failed results, so its callers check a Result instead of catching.
 */
#include "lib/json_record.hpp"

#include <cstdio>

#include "lib/utf8.hpp"

namespace kavelo::json {

namespace {

// The debug form of a text: in double quotes, with the quote, the backslash
// and control characters escaped.
std::string quoted_debug(const std::string& text) {
    std::string out = "\"";
    // Invalid sequences arrive here as U+FFFD, so the quoted text is well-formed UTF-8 whatever
    // the string held.
    for_each_code_point(text, [&](char32_t c) {
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            case 0: out += "\\0"; break;
            default:
                if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) {
                    char buffer[16];
                    std::snprintf(buffer, sizeof buffer, "\\u{%x}", static_cast<unsigned>(c));
                    out += buffer;
                } else {
                    append_code_point(out, c);
                }
        }
    });
    out += '"';
    return out;
}

}  // namespace

std::string describe_unexpected(const Value& value) {
    switch (value.type()) {
        case Value::value_t::null: return "null";
        case Value::value_t::boolean: return value.get<bool>() ? "boolean `true`" : "boolean `false`";
        // The library keeps non-negative whole numbers as unsigned and negative ones as signed;
        // both read as "integer", as in "integer `-5`".
        case Value::value_t::number_unsigned:
        case Value::value_t::number_integer: return "integer `" + value.dump() + "`";
        case Value::value_t::number_float: return "floating point `" + value.dump() + "`";
        case Value::value_t::string: return "string " + quoted_debug(value.get<std::string>());
        case Value::value_t::array: return "sequence";
        case Value::value_t::object: return "map";
        default: return "value";
    }
}

std::string invalid_type(const Value& value, std::string_view expected) {
    return "invalid type: " + describe_unexpected(value) + ", expected " + std::string(expected);
}

std::string invalid_length(std::size_t length, std::string_view expected) {
    return "invalid length " + std::to_string(length) + ", expected " + std::string(expected);
}

std::string missing_field(std::string_view key) { return "missing field `" + std::string(key) + "`"; }

Result<Value> parse(std::string_view text) {
    try {
        return Value::parse(text.begin(), text.end());
    } catch (const nlohmann::json::exception& error) {
        // Every reading failure (a syntax error, a number beyond the range
        // of a double) is the reader's text without the library's
        // "[json.exception.parse_error.101] " prefix.
        std::string message = error.what();
        // The prefix is cut only when it opens the message, up to and including the first "] ";
        // any other message passes whole.
        if (const auto end = message.find("] "); message.rfind("[json.exception.", 0) == 0 && end != std::string::npos) {
            message.erase(0, end + 2);
        }
        return fail(message);
    }
}

std::string to_compact_text(const Value& value) {
    // An indent of -1 puts everything on one line. The replace handler writes invalid UTF-8 as
    // U+FFFD, where the default handler would throw.
    return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string to_indented_text(const Value& value) {
    return value.dump(2, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace kavelo::json
