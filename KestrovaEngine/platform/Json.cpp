/*
 * Reads and writes JSON through nlohmann and hands its loosely typed values out as checked C++
 * ones, throwing JsonError where a value does not fit. Reads go in layers: a member lookup first
 * proves that its holder is an object, then a type test on the found value gives a copy or a
 * reference, and the key doubles as the place named in the error. Bytes travel as Base64 text,
 * coded here with one alphabet and its inverse. The functions share no state.
 */
#include "KestrovaEngine/platform/Json.h"

#include <cmath>
#include <limits>

namespace kestrova::json {
namespace {

// Being [[noreturn]] lets asInt64() end in this call without a return value, and lets the other
// readers use the value straight after their type test.
[[noreturn]] void mismatch(std::string_view context, std::string_view expected) {
    throw JsonError(JsonError::Kind::typeMismatch, "Expected " + std::string(expected) +
                                                       " at \"" + std::string(context) + "\".");
}

} // namespace

Value parse(std::string_view text) {
    // With exceptions turned off, nlohmann gives back a discarded value for a bad text, so callers
    // see JsonError and not the library's own exception.
    Value value = Value::parse(text.begin(), text.end(), nullptr, false);
    if (value.is_discarded()) {
        throw JsonError(JsonError::Kind::dataCorrupted, "The given data was not valid JSON.");
    }
    return value;
}

// The text "null" is valid JSON and gives a present null value, not an absent result.
std::optional<Value> tryParse(std::string_view text) {
    Value value = Value::parse(text.begin(), text.end(), nullptr, false);
    if (value.is_discarded()) {
        return std::nullopt;
    }
    return value;
}

std::string dump(const Value& value) {
    // Invalid UTF-8 inside a text is replaced rather than thrown: the encoder never fails on text.
    return value.dump(-1, ' ', false, Value::error_handler_t::replace);
}

const Value& requireObject(const Value& value, std::string_view context) {
    if (!value.is_object()) {
        mismatch(context, "an object");
    }
    return value;
}

// The returned reference points into `object` and is good only while that value lives unchanged.
const Value& requireMember(const Value& object, std::string_view key) {
    requireObject(object, key);
    auto it = object.find(key);
    if (it == object.end()) {
        throw JsonError(JsonError::Kind::keyNotFound,
                        "No value associated with key \"" + std::string(key) + "\".");
    }
    return *it;
}

const Value* optionalMember(const Value& object, std::string_view key) {
    requireObject(object, key);
    auto it = object.find(key);
    if (it == object.end() || it->is_null()) {
        return nullptr;
    }
    return &*it;
}

std::string asString(const Value& value, std::string_view context) {
    if (!value.is_string()) {
        mismatch(context, "a string");
    }
    return value.get<std::string>();
}

std::int64_t asInt64(const Value& value, std::string_view context) {
    // is_number_integer() is true for unsigned values too, and the parser stores non-negative
    // integers as unsigned, so parsed numbers reach this branch only when negative.
    if (value.is_number_integer() && !value.is_number_unsigned()) {
        return value.get<std::int64_t>();
    }
    if (value.is_number_unsigned()) {
        auto u = value.get<std::uint64_t>();
        // 9223372036854775807 passes; 9223372036854775808 is one above the signed maximum and is
        // refused.
        if (u <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
            return static_cast<std::int64_t>(u);
        }
        throw JsonError(JsonError::Kind::dataCorrupted,
                        "Number at \"" + std::string(context) + "\" does not fit in Int64.");
    }
    if (value.is_number_float()) {
        // nlohmann reads integers beyond the 64-bit range as floats; both are refused here.
        throw JsonError(JsonError::Kind::dataCorrupted,
                        "Number at \"" + std::string(context) + "\" is not an integer in range.");
    }
    mismatch(context, "an integer");
}

double asDouble(const Value& value, std::string_view context) {
    // Integers are accepted too; beyond 2^53 they may be rounded to the nearest double.
    if (!value.is_number()) {
        mismatch(context, "a number");
    }
    return value.get<double>();
}

float asFloat(const Value& value, std::string_view context) {
    double d = asDouble(value, context);
    // Converting a finite double outside float's range is undefined, so 1e39 is refused before the
    // cast. NaN and infinities pass through.
    if (std::isfinite(d) && std::fabs(d) > static_cast<double>(std::numeric_limits<float>::max())) {
        throw JsonError(JsonError::Kind::dataCorrupted,
                        "Number at \"" + std::string(context) + "\" does not fit in Float.");
    }
    return static_cast<float>(d);
}

std::string requireString(const Value& object, std::string_view key) {
    return asString(requireMember(object, key), key);
}

std::int64_t requireInt64(const Value& object, std::string_view key) {
    return asInt64(requireMember(object, key), key);
}

double requireDouble(const Value& object, std::string_view key) {
    return asDouble(requireMember(object, key), key);
}

bool requireBool(const Value& object, std::string_view key) {
    const Value& value = requireMember(object, key);
    // Numbers do not count as truth values: 0 or 1 fails here.
    if (!value.is_boolean()) {
        mismatch(key, "a boolean");
    }
    return value.get<bool>();
}

const Value& requireArray(const Value& object, std::string_view key) {
    const Value& value = requireMember(object, key);
    if (!value.is_array()) {
        mismatch(key, "an array");
    }
    return value;
}

// Only a missing or null member is absent; one of another type still throws through asString().
std::optional<std::string> optionalString(const Value& object, std::string_view key) {
    const Value* value = optionalMember(object, key);
    if (!value) {
        return std::nullopt;
    }
    return asString(*value, key);
}

Value number(double value, std::string_view context) {
    if (!std::isfinite(value)) {
        throw JsonError(JsonError::Kind::invalidValue,
                        "Unable to encode " + std::string(std::isnan(value) ? "NaN" : "infinity") +
                            " at \"" + std::string(context) + "\" directly in JSON.");
    }
    return Value(value);
}

namespace {
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Inverse of kAlphabet: 'A' gives 0, 'a' 26, '0' 52. The -1 makes base64Decode() refuse spaces,
// line breaks and a misplaced '='.
int decodeChar(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}
} // namespace

std::string base64Encode(const std::vector<std::uint8_t>& bytes) {
    std::string out;
    // Each started group of three bytes takes four characters: 4 bytes reserve (4 + 2) / 3 * 4 =
    // 8.
    out.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t i = 0;
    // Writing i + 2 < size avoids size - 2, which would wrap around for short input. The bytes 4D
    // 61 6E join to 0x4D616E and split into 19, 22, 5, 46, giving "TWFu".
    for (; i + 2 < bytes.size(); i += 3) {
        std::uint32_t n = (bytes[i] << 16) | (bytes[i + 1] << 8) | bytes[i + 2];
        out += kAlphabet[(n >> 18) & 63];
        out += kAlphabet[(n >> 12) & 63];
        out += kAlphabet[(n >> 6) & 63];
        out += kAlphabet[n & 63];
    }
    // A single byte left over is filled up with zero bits: 4D gives 19 and 16, so "TQ==".
    if (i + 1 == bytes.size()) {
        std::uint32_t n = bytes[i] << 16;
        out += kAlphabet[(n >> 18) & 63];
        out += kAlphabet[(n >> 12) & 63];
        out += "==";
    } else if (i + 2 == bytes.size()) {
        std::uint32_t n = (bytes[i] << 16) | (bytes[i + 1] << 8);
        out += kAlphabet[(n >> 18) & 63];
        out += kAlphabet[(n >> 12) & 63];
        out += kAlphabet[(n >> 6) & 63];
        out += '=';
    }
    return out;
}

std::vector<std::uint8_t> base64Decode(std::string_view text, std::string_view context) {
    auto corrupt = [&] {
        throw JsonError(JsonError::Kind::dataCorrupted,
                        "Encountered Data is not valid Base64 at \"" + std::string(context) + "\".");
    };
    if (text.size() % 4 != 0) {
        corrupt();
    }
    std::vector<std::uint8_t> out;
    out.reserve(text.size() / 4 * 3);
    for (std::size_t i = 0; i < text.size(); i += 4) {
        int v[4];
        int pad = 0;
        for (int k = 0; k < 4; ++k) {
            char c = text[i + k];
            // Padding is accepted only as the third or fourth character of the last group, and
            // nothing but '=' may follow it: "TQ=A" is refused.
            if (c == '=' && i + 4 == text.size() && k >= 2) {
                v[k] = 0;
                ++pad;
            } else {
                if (pad > 0) corrupt();
                v[k] = decodeChar(c);
                if (v[k] < 0) corrupt();
            }
        }
        std::uint32_t n = (v[0] << 18) | (v[1] << 12) | (v[2] << 6) | v[3];
        out.push_back(static_cast<std::uint8_t>((n >> 16) & 0xFF));
        // Each '=' takes one byte off the group: "TQ==" has pad 2 and yields only 4D.
        if (pad < 2) out.push_back(static_cast<std::uint8_t>((n >> 8) & 0xFF));
        if (pad < 1) out.push_back(static_cast<std::uint8_t>(n & 0xFF));
    }
    return out;
}

} // namespace kestrova::json
