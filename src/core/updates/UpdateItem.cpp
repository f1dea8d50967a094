#include "updates/UpdateItem.h"

#include "updates/BuildVersion.h"
#include "updates/DebianVersion.h"

namespace tallyvane {

std::optional<UpdateItem> UpdateItem::newest(const std::vector<UpdateItem>& items, std::string_view system,
                                             std::string_view architecture, std::string_view currentBuild,
                                             std::string_view currentVersion) {
  // A build without a readable number or version of its own takes any readable one as newer.
  const BuildVersion current = BuildVersion::parse(currentBuild).value_or(BuildVersion{});
  const DebianVersion running = DebianVersion::parse(currentVersion).value_or(DebianVersion{});
  const UpdateItem* best = nullptr;
  std::optional<BuildVersion> bestVersion;
  for (const UpdateItem& item : items) {
    if (item.system != system || item.architecture != architecture) {
      continue;
    }
    const std::optional<BuildVersion> version = BuildVersion::parse(item.buildVersion);
    if (!version || *version <= current) {
      continue;
    }
    const std::optional<DebianVersion> release = DebianVersion::parse(item.displayVersion());
    if (!release || *release < running) {
      continue;
    }
    if (!bestVersion || *version > *bestVersion) {
      best = &item;
      bestVersion = version;
    }
  }
  if (best == nullptr) {
    return std::nullopt;
  }
  return *best;
}

}  // namespace tallyvane
