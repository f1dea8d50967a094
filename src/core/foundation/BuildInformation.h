#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <variant>

namespace tallyvane {

// What the application knows about its own build, as a dictionary of named values: the version
// shown to users ("shortVersion"), the build number ("buildNumber"), the update feed
// ("updateFeed") and the update signing key ("updatePublicKey"). `application()` holds the values
// compiled in from the build's settings; nothing in it is read from a file, the environment or the
// command line, so no other program can change where updates come from. Tests build their own.
struct BuildInformation {
  using Value = std::variant<std::string, std::int64_t, bool>;

  static constexpr std::string_view shortVersionKey = "shortVersion";
  static constexpr std::string_view buildNumberKey = "buildNumber";
  static constexpr std::string_view updateFeedKey = "updateFeed";
  static constexpr std::string_view updatePublicKeyKey = "updatePublicKey";

  std::map<std::string, Value, std::less<>> entries;

  bool operator==(const BuildInformation&) const = default;

  // The entry `key` when it holds text; null when it is absent or holds another kind of value.
  const std::string* text(std::string_view key) const;

  // The compiled-in values of this build. An empty setting is left out.
  static BuildInformation application();
};

}  // namespace tallyvane
