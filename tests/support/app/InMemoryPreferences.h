#pragma once

#include <map>
#include <string>
#include <variant>

#include "app/system/Preferences.h"

namespace tallyvane::testing {

// Preferences held in memory, with the same kinds and change signals as the real ones.
class InMemoryPreferences final : public Preferences {
  Q_OBJECT

 public:
  using Preferences::Preferences;

  std::optional<bool> boolValue(std::string_view key) const override;
  std::optional<std::string> stringValue(std::string_view key) const override;
  std::optional<std::string> dataValue(std::string_view key) const override;
  void setBool(std::string_view key, bool value) override;
  void setString(std::string_view key, std::string_view value) override;
  void setData(std::string_view key, std::string_view bytes) override;
  void remove(std::string_view key) override;

  bool contains(std::string_view key) const { return values_.find(key) != values_.end(); }

 private:
  struct Data {
    std::string bytes;
  };
  using Value = std::variant<bool, std::string, Data>;

  void store(std::string_view key, Value value);

  std::map<std::string, Value, std::less<>> values_;
};

}  // namespace tallyvane::testing
