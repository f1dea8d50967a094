#include "support/app/InMemoryPreferences.h"

namespace tallyvane::testing {

namespace {
QString toQString(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}
}  // namespace

std::optional<bool> InMemoryPreferences::boolValue(std::string_view key) const {
  const auto it = values_.find(key);
  if (it == values_.end() || !std::holds_alternative<bool>(it->second))
    return std::nullopt;
  return std::get<bool>(it->second);
}

std::optional<std::string> InMemoryPreferences::stringValue(std::string_view key) const {
  const auto it = values_.find(key);
  if (it == values_.end() || !std::holds_alternative<std::string>(it->second))
    return std::nullopt;
  return std::get<std::string>(it->second);
}

std::optional<std::string> InMemoryPreferences::dataValue(std::string_view key) const {
  const auto it = values_.find(key);
  if (it == values_.end() || !std::holds_alternative<Data>(it->second))
    return std::nullopt;
  return std::get<Data>(it->second).bytes;
}

void InMemoryPreferences::setBool(std::string_view key, bool value) {
  store(key, value);
}

void InMemoryPreferences::setString(std::string_view key, std::string_view value) {
  store(key, std::string(value));
}

void InMemoryPreferences::setData(std::string_view key, std::string_view bytes) {
  store(key, Data{std::string(bytes)});
}

void InMemoryPreferences::remove(std::string_view key) {
  if (const auto it = values_.find(key); it != values_.end())
    values_.erase(it);
  Q_EMIT changed(toQString(key));
}

void InMemoryPreferences::store(std::string_view key, Value value) {
  values_.insert_or_assign(std::string(key), std::move(value));
  Q_EMIT changed(toQString(key));
}

}  // namespace tallyvane::testing
