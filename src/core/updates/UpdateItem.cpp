#include "updates/UpdateItem.h"

#include "updates/BuildVersion.h"

namespace tallyvane {

std::optional<UpdateItem> UpdateItem::newest(const std::vector<UpdateItem>& items, std::string_view system,
                                             std::string_view architecture, std::string_view currentBuild) {
  // A build without a readable number of its own takes any readable build as newer.
  const BuildVersion current = BuildVersion::parse(currentBuild).value_or(BuildVersion{});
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
