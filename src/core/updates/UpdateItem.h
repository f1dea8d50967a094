#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tallyvane {

// One update offered by a feed: the build it installs, the system it is for and its package. Every
// text comes from the feed, so it is shown only as plain text and never becomes a path as it is.
struct UpdateItem {
  std::string title;
  // Compared part by part (BuildVersion); an item whose build version does not read is never offered.
  std::string buildVersion;
  // The version shown to users; may be empty, see displayVersion().
  std::string shortVersion;
  // "linux", and a Debian architecture such as "amd64".
  std::string system;
  std::string architecture;
  std::string releaseNotes;
  std::string packageURL;
  std::uint64_t packageLength = 0;
  // Ed25519 signature of the package, standard base64.
  std::string signature;

  bool operator==(const UpdateItem&) const = default;

  // The short version, or the build version when the feed gave none.
  const std::string& displayVersion() const { return shortVersion.empty() ? buildVersion : shortVersion; }

  // The newest item for `system` and `architecture` whose build version is newer than
  // `currentBuild`; items for other systems are ignored, so one feed can serve several. An item
  // whose version (displayVersion, which its package's Version must equal) is lower than
  // `currentVersion` in Debian's order is never offered, whatever its build: the signature says
  // only that a release is genuine, not that it is newer. The same version with a higher build is
  // a rebuild and is offered; a version Debian cannot read is never offered, as no package can
  // carry it. On equal build versions the first in feed order wins.
  static std::optional<UpdateItem> newest(const std::vector<UpdateItem>& items, std::string_view system,
                                          std::string_view architecture, std::string_view currentBuild,
                                          std::string_view currentVersion);
};

}  // namespace tallyvane
