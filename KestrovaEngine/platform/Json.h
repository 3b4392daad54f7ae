// A strict layer over nlohmann-json that keeps the records' JSON type rules: a float is never
// read as an integer, an integer outside the 64-bit range is rejected, a number that JSON
// cannot hold (NaN, infinity) fails to encode instead of being written as null, and a missing
// or null optional key reads as absent.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "KestrovaEngine/platform/EngineError.h"

namespace kestrova::json {

using Value = nlohmann::json;

// A decoding or encoding failure. The description names the key path where it happened.
class JsonError : public std::exception {
public:
    enum class Kind { keyNotFound, typeMismatch, dataCorrupted, invalidValue };
    JsonError(Kind kind, std::string description) : m_kind(kind), m_description(std::move(description)) {}
    Kind kind() const noexcept { return m_kind; }
    const char* what() const noexcept override { return m_description.c_str(); }

private:
    Kind m_kind;
    std::string m_description;
};

// Parses a JSON text; throws JsonError(dataCorrupted) when it is not valid JSON.
Value parse(std::string_view text);
// Parses a JSON text; absent when it is not valid JSON.
std::optional<Value> tryParse(std::string_view text);
// Compact text of a value.
std::string dump(const Value& value);

// Typed reads of one member of an object. `require...` throws keyNotFound when the key is
// missing (a null value counts as present and fails the type test), typeMismatch when the value
// has another JSON type. `optional...` gives absent for a missing key or a null value.
const Value& requireObject(const Value& value, std::string_view context);
const Value& requireMember(const Value& object, std::string_view key);
std::string requireString(const Value& object, std::string_view key);
std::int64_t requireInt64(const Value& object, std::string_view key);
double requireDouble(const Value& object, std::string_view key);
bool requireBool(const Value& object, std::string_view key);
const Value& requireArray(const Value& object, std::string_view key);
std::optional<std::string> optionalString(const Value& object, std::string_view key);
const Value* optionalMember(const Value& object, std::string_view key);

// Typed reads of a value on its own (an array element, a whole document).
std::string asString(const Value& value, std::string_view context);
std::int64_t asInt64(const Value& value, std::string_view context);
double asDouble(const Value& value, std::string_view context);
float asFloat(const Value& value, std::string_view context);

// A number for encoding; throws JsonError(invalidValue) for NaN or an infinity.
Value number(double value, std::string_view context);

// Bytes as Base64 text, the form used for bytes inside JSON.
std::string base64Encode(const std::vector<std::uint8_t>& bytes);
std::vector<std::uint8_t> base64Decode(std::string_view text, std::string_view context);

} // namespace kestrova::json
