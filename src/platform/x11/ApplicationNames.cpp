#include "platform/x11/ApplicationNames.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "activity/ActivityApplicationIdentifier.h"
#include "evidence/ApplicationIdentityTable.h"
#include "foundation/Text.h"

namespace tallyvane::ApplicationNames {
namespace {

// Desktop entries and sandbox records are small; anything larger is not one.
constexpr std::size_t largestFile = 64 * 1024;

std::optional<std::string> readSmallFile(const std::filesystem::path& path) {
  std::ifstream stream(path, std::ios::binary);
  if (!stream) {
    return std::nullopt;
  }
  std::string text(largestFile + 1, '\0');
  stream.read(text.data(), static_cast<std::streamsize>(text.size()));
  const auto length = static_cast<std::size_t>(stream.gcount());
  if (length > largestFile) {
    return std::nullopt;
  }
  text.resize(length);
  return text;
}

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t' || text.front() == '\r')) {
    text.remove_prefix(1);
  }
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) {
    text.remove_suffix(1);
  }
  return text;
}

// The value of `key` in `group` of an ini-style text.
std::optional<std::string> iniValue(std::string_view text, std::string_view group, std::string_view key) {
  bool inGroup = false;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) {
      end = text.size();
    }
    const std::string_view line = trimmed(text.substr(start, end - start));
    start = end + 1;
    if (line.empty() || line.front() == '#') {
      continue;
    }
    if (line.front() == '[') {
      inGroup =
          line.size() == group.size() + 2 && line.substr(1, group.size()) == group && line.back() == ']';
      continue;
    }
    const std::size_t equals = line.find('=');
    if (inGroup && equals != std::string_view::npos && trimmed(line.substr(0, equals)) == key) {
      return std::string(trimmed(line.substr(equals + 1)));
    }
  }
  return std::nullopt;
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
  if (const auto info = readSmallFile(process / "root" / ".flatpak-info")) {
    if (auto id = flatpakIdFromInfo(*info)) {
      return id;
    }
  }
  if (const auto cgroup = readSmallFile(process / "cgroup")) {
    return flatpakIdFromCgroup(*cgroup);
  }
  return std::nullopt;
}

std::vector<std::filesystem::path> dataFolders() {
  std::vector<std::filesystem::path> folders;
  const char* dataHome = std::getenv("XDG_DATA_HOME");
  const char* home = std::getenv("HOME");
  if (dataHome != nullptr && *dataHome == '/') {
    folders.emplace_back(dataHome);
  } else if (home != nullptr && *home == '/') {
    folders.emplace_back(std::filesystem::path(home) / ".local" / "share");
  }
  const char* dataDirs = std::getenv("XDG_DATA_DIRS");
  std::string_view dirs = dataDirs != nullptr && *dataDirs != '\0' ? dataDirs : "/usr/local/share:/usr/share";
  while (!dirs.empty()) {
    const std::size_t colon = dirs.find(':');
    const std::string_view dir = dirs.substr(0, colon);
    if (!dir.empty() && dir.front() == '/') {
      folders.emplace_back(dir);
    }
    dirs = colon == std::string_view::npos ? std::string_view() : dirs.substr(colon + 1);
  }
  return folders;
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
    if (const auto entry = readSmallFile(folder / "applications" / file)) {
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

std::string applicationIdentity(const WindowNames& window) {
  return ApplicationIdentityTable::identity(namesMostSpecificFirst(window));
}

}  // namespace tallyvane::ApplicationNames
