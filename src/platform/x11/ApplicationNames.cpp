#include "platform/x11/ApplicationNames.h"

#include "app/system/DesktopEntryFiles.h"

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "BuildConfiguration.h"
#include "activity/ActivityApplicationIdentifier.h"
#include "evidence/ApplicationIdentityTable.h"
#include "foundation/Text.h"

namespace tallyvane::ApplicationNames {
namespace {

using DesktopEntryFiles::readSmall;

std::optional<std::string> iniValue(std::string_view text, std::string_view group, std::string_view key) {
  return DesktopEntryFiles::value(text, group, key);
}

std::optional<std::string> validIdentifier(std::string_view text) {
  if (ActivityApplicationIdentifier::isValid(text)) {
    return std::string(text);
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> flatpakIdFromInfo(std::string_view info) {
  const std::optional<std::string> name = iniValue(info, "Application", "name");
  return name ? validIdentifier(*name) : std::nullopt;
}

std::optional<std::string> flatpakIdFromCgroup(std::string_view cgroup) {
  constexpr std::string_view marker = "app-flatpak-";
  const std::size_t at = cgroup.find(marker);
  if (at == std::string_view::npos) {
    return std::nullopt;
  }
  std::string_view rest = cgroup.substr(at + marker.size());
  const std::size_t scope = rest.find(".scope");
  if (scope == std::string_view::npos) {
    return std::nullopt;
  }
  rest = rest.substr(0, scope);
  // The id ends before the last hyphen, which starts the instance number.
  const std::size_t hyphen = rest.rfind('-');
  if (hyphen == std::string_view::npos) {
    return std::nullopt;
  }
  return validIdentifier(rest.substr(0, hyphen));
}

std::optional<std::string> flatpakId(std::int64_t processIdentifier, const std::filesystem::path& procRoot) {
  if (processIdentifier <= 0) {
    return std::nullopt;
  }
  const std::filesystem::path process = procRoot / std::to_string(processIdentifier);
  if (const auto info = readSmall(process / "root" / ".flatpak-info")) {
    if (auto id = flatpakIdFromInfo(*info)) {
      return id;
    }
  }
  if (const auto cgroup = readSmall(process / "cgroup")) {
    return flatpakIdFromCgroup(*cgroup);
  }
  return std::nullopt;
}

std::vector<std::filesystem::path> dataFolders() {
  return DesktopEntryFiles::dataFolders();
}

std::optional<std::string> nameFromDesktopEntry(std::string_view entry) {
  std::optional<std::string> name = iniValue(entry, "Desktop Entry", "Name");
  if (!name || name->empty()) {
    return std::nullopt;
  }
  return Text::repairUtf8(*name);
}

std::optional<std::string> desktopEntryName(std::string_view desktopId,
                                            const std::vector<std::filesystem::path>& folders) {
  if (!ActivityApplicationIdentifier::isValid(desktopId)) {
    return std::nullopt;
  }
  const std::string file = std::string(desktopId) + ".desktop";
  for (const std::filesystem::path& folder : folders) {
    if (const auto entry = readSmall(folder / "applications" / file)) {
      return nameFromDesktopEntry(*entry);
    }
  }
  return std::nullopt;
}

std::vector<std::string> namesMostSpecificFirst(const WindowNames& window, std::size_t* desktopIds) {
  std::vector<std::string> names;
  for (const std::string* id : {&window.flatpakId, &window.gtkApplicationId}) {
    if (!id->empty()) {
      names.push_back(*id);
    }
  }
  if (!window.kdeDesktopFile.empty()) {
    constexpr std::string_view suffix = ".desktop";
    std::string kde = window.kdeDesktopFile;
    if (kde.size() > suffix.size() && kde.ends_with(suffix)) {
      kde.resize(kde.size() - suffix.size());
    }
    names.push_back(std::move(kde));
  }
  if (desktopIds != nullptr) {
    *desktopIds = names.size();
  }
  for (const std::string* name : {&window.wmClassClass, &window.wmClassInstance}) {
    if (!name->empty()) {
      names.push_back(*name);
    }
  }
  return names;
}

std::string applicationIdentity(const WindowNames& window, std::int64_t owner) {
  if (owner > 0 && owner == ::getpid()) {
    return std::string(BuildConfiguration::bundleIdentifier);
  }
  return ApplicationIdentityTable::identity(namesMostSpecificFirst(window));
}

}  // namespace tallyvane::ApplicationNames
