#include "foundation/StrictJson.h"

#include <limits>
#include <string>

namespace tallyvane::StrictJson {

Json parse(std::string_view text) {
  try {
    Json value = Json::parse(text.begin(), text.end());
    return value;
  } catch (const Json::exception& error) {
    throw JsonFormatError(error.what());
  }
}

std::string dumpCompact(const Json& value) {
  // nlohmann's objects are ordered maps, so keys come out sorted.
  return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

const Json& requireObject(const Json& value) {
  if (!value.is_object()) {
    throw JsonFormatError("expected an object");
  }
  return value;
}

std::string asString(const Json& value) {
  if (!value.is_string()) {
    throw JsonFormatError("expected a string");
  }
  return value.get_ref<const std::string&>();
}

std::int64_t asInt64(const Json& value) {
  // nlohmann's own conversion truncates 1.5 and wraps large unsigned values.
  if (value.is_number_unsigned()) {
    const auto unsignedValue = value.get<std::uint64_t>();
    if (unsignedValue > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
      throw JsonFormatError("integer out of range");
    }
    return static_cast<std::int64_t>(unsignedValue);
  }
  if (value.is_number_integer()) {
    return value.get<std::int64_t>();
  }
  throw JsonFormatError("expected an integer");
}

double asDouble(const Json& value) {
  if (!value.is_number()) {
    throw JsonFormatError("expected a number");
  }
  return value.get<double>();
}

bool asBool(const Json& value) {
  if (!value.is_boolean()) {
    throw JsonFormatError("expected a boolean");
  }
  return value.get<bool>();
}

Date asDate(const Json& value) {
  return Date(asDouble(value));
}

Uuid asUuid(const Json& value) {
  if (auto id = Uuid::parse(asString(value))) {
    return *id;
  }
  throw JsonFormatError("expected a UUID");
}

const Json* find(const Json& object, std::string_view key) {
  requireObject(object);
  const auto it = object.find(std::string(key));
  if (it == object.end() || it->is_null()) {
    return nullptr;
  }
  return &*it;
}

const Json& required(const Json& object, std::string_view key) {
  if (const Json* value = find(object, key)) {
    return *value;
  }
  throw JsonFormatError("missing key " + std::string(key));
}

}  // namespace tallyvane::StrictJson
