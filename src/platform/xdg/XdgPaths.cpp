#include "platform/xdg/XdgPaths.h"

#include <cstdlib>
#include <optional>
#include <stdexcept>

namespace tallyvane::XdgPaths {

namespace {

std::optional<std::filesystem::path> absoluteFrom(const char* variable) {
  if (const char* value = std::getenv(variable); value != nullptr) {
    std::filesystem::path path(value);
    if (path.is_absolute())
      return path;
  }
  return std::nullopt;
}

std::filesystem::path fromEnvironment(const char* variable, const char* fallbackUnderHome) {
  if (std::optional<std::filesystem::path> path = absoluteFrom(variable))
    return *path;
  if (const char* home = std::getenv("HOME"); home != nullptr) {
    std::filesystem::path path(home);
    if (path.is_absolute())
      return path / fallbackUnderHome;
  }
  throw std::runtime_error("no home folder");
}

}  // namespace

std::filesystem::path dataHome() {
  return fromEnvironment("XDG_DATA_HOME", ".local/share");
}
std::filesystem::path configHome() {
  return fromEnvironment("XDG_CONFIG_HOME", ".config");
}

std::filesystem::path applicationDataHome() {
  return absoluteFrom("TALLYVANE_DATA_HOME").value_or(dataHome());
}

std::filesystem::path applicationConfigHome() {
  return absoluteFrom("TALLYVANE_CONFIG_HOME").value_or(configHome());
}

bool applicationConfigMoved() {
  return absoluteFrom("TALLYVANE_CONFIG_HOME").has_value();
}

}  // namespace tallyvane::XdgPaths
