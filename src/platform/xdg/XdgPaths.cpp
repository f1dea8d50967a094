#include "platform/xdg/XdgPaths.h"

#include <cstdlib>
#include <stdexcept>

namespace tallyvane::XdgPaths {

namespace {

std::filesystem::path fromEnvironment(const char* variable, const char* fallbackUnderHome) {
  if (const char* value = std::getenv(variable); value != nullptr) {
    std::filesystem::path path(value);
    if (path.is_absolute())
      return path;
  }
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

}  // namespace tallyvane::XdgPaths
