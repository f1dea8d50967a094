#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "foundation/Date.h"
#include "foundation/Uuid.h"

namespace tallyvane {

using Json = nlohmann::json;

// A stored record or an answer that breaks its form. Callers turn it into their own error
// (an unreadable record, an invalid response); its message is for tests, never for users.
class JsonFormatError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The strict reading rules shared by every record: a required key that is missing or null, a
// value of the wrong JSON type, a fractional or out-of-range number where an integer belongs, or
// an unknown enumeration text fails the whole record. A missing or null optional key reads as
// absent. Unknown keys are ignored. Writers leave absent optionals out, never writing null.
namespace StrictJson {

// Parses a whole document; syntax errors, trailing garbage and invalid UTF-8 throw JsonFormatError.
Json parse(std::string_view text);

// Compact text with every object's keys sorted; invalid UTF-8 in strings is replaced, never thrown.
std::string dumpCompact(const Json& value);

// Throws JsonFormatError unless `value` is an object; gives it back for chaining.
const Json& requireObject(const Json& value);

// Value readers, for array elements and nested values.
std::string asString(const Json& value);
std::int64_t asInt64(const Json& value);  // integral JSON numbers in range only; 2.0 and 1.5 fail
double asDouble(const Json& value);       // any JSON number
bool asBool(const Json& value);
Date asDate(const Json& value);  // a number of seconds since 2001-01-01
Uuid asUuid(const Json& value);  // UUID text in either case

// The value stored under `key`, or nothing when the key is missing or null.
const Json* find(const Json& object, std::string_view key);
// The value stored under `key`; throws when it is missing or null.
const Json& required(const Json& object, std::string_view key);

inline std::string requiredString(const Json& o, std::string_view k) {
  return asString(required(o, k));
}
inline std::int64_t requiredInt64(const Json& o, std::string_view k) {
  return asInt64(required(o, k));
}
inline double requiredDouble(const Json& o, std::string_view k) {
  return asDouble(required(o, k));
}
inline bool requiredBool(const Json& o, std::string_view k) {
  return asBool(required(o, k));
}
inline Date requiredDate(const Json& o, std::string_view k) {
  return asDate(required(o, k));
}
inline Uuid requiredUuid(const Json& o, std::string_view k) {
  return asUuid(required(o, k));
}

// Reads an optional key with `decode` (any callable taking `const Json&`).
template <class Decode>
auto optional(const Json& object, std::string_view key, Decode decode)
    -> std::optional<decltype(decode(std::declval<const Json&>()))> {
  if (const Json* value = find(object, key)) {
    return decode(*value);
  }
  return std::nullopt;
}

inline std::optional<std::string> optionalString(const Json& o, std::string_view k) {
  return optional(o, k, asString);
}
inline std::optional<std::int64_t> optionalInt64(const Json& o, std::string_view k) {
  return optional(o, k, asInt64);
}
inline std::optional<double> optionalDouble(const Json& o, std::string_view k) {
  return optional(o, k, asDouble);
}
inline std::optional<bool> optionalBool(const Json& o, std::string_view k) {
  return optional(o, k, asBool);
}
inline std::optional<Date> optionalDate(const Json& o, std::string_view k) {
  return optional(o, k, asDate);
}
inline std::optional<Uuid> optionalUuid(const Json& o, std::string_view k) {
  return optional(o, k, asUuid);
}

// Reads an enumeration stored as its raw text through `fromRawValue` (text -> optional value);
// text that is not exactly one of the raw values fails the record.
template <class FromRawValue>
auto asEnumeration(const Json& value, FromRawValue fromRawValue) ->
    typename decltype(fromRawValue(std::string_view{}))::value_type {
  if (auto parsed = fromRawValue(asString(value))) {
    return *parsed;
  }
  throw JsonFormatError("unknown enumeration text");
}
template <class FromRawValue>
auto requiredEnumeration(const Json& object, std::string_view key, FromRawValue fromRawValue) {
  return asEnumeration(required(object, key), fromRawValue);
}
template <class FromRawValue>
auto optionalEnumeration(const Json& object, std::string_view key, FromRawValue fromRawValue) {
  return optional(object, key, [&](const Json& value) { return asEnumeration(value, fromRawValue); });
}

// Reads a JSON array, decoding each element; anything but an array throws.
template <class Decode>
auto asArray(const Json& value, Decode decode) -> std::vector<decltype(decode(std::declval<const Json&>()))> {
  if (!value.is_array()) {
    throw JsonFormatError("expected an array");
  }
  std::vector<decltype(decode(std::declval<const Json&>()))> result;
  result.reserve(value.size());
  for (const Json& element : value) {
    result.push_back(decode(element));
  }
  return result;
}

// Writes `value` (a std::optional or a holder read like one) under `key` through `encode` only
// when it is present.
template <class Optional, class Encode>
void putOptional(Json& object, std::string_view key, const Optional& value, Encode encode) {
  if (value) {
    object[std::string(key)] = encode(*value);
  }
}
template <class Optional>
void putOptional(Json& object, std::string_view key, const Optional& value) {
  if (value) {
    object[std::string(key)] = *value;
  }
}

inline Json fromDate(Date date) {
  return date.secondsSinceReferenceDate();
}
inline Json fromUuid(const Uuid& id) {
  return id.string();
}

}  // namespace StrictJson
}  // namespace tallyvane
