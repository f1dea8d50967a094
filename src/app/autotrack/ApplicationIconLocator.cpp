#include "app/autotrack/ApplicationIconLocator.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <fstream>
#include <system_error>
#include <utility>

#include "activity/ActivityApplicationIdentifier.h"
#include "evidence/ApplicationIdentityTable.h"

namespace tallyvane {
namespace {

// Desktop entries are small; anything larger is not one.
constexpr std::size_t largestEntry = 64 * 1024;

// Theme folders from the best fit for a 64-pixel icon down; "scalable" holds SVG.
constexpr std::array<std::string_view, 14> themeSizes = {
    "64x64", "scalable",  "128x128", "96x96", "256x256", "72x72", "512x512",
    "48x48", "1024x1024", "40x40",   "32x32", "24x24",   "22x22", "16x16",
};

std::optional<std::string> readSmallFile(const std::filesystem::path& path) {
  std::error_code error;
  if (!std::filesystem::is_regular_file(path, error)) {
    return std::nullopt;
  }
  std::ifstream stream(path, std::ios::binary);
  if (!stream) {
    return std::nullopt;
  }
  std::string text(largestEntry + 1, '\0');
  stream.read(text.data(), static_cast<std::streamsize>(text.size()));
  const auto length = static_cast<std::size_t>(stream.gcount());
  if (length > largestEntry) {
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

// The value of `key` in the [Desktop Entry] group (the untranslated key only).
std::optional<std::string> entryValue(std::string_view text, std::string_view key) {
  constexpr std::string_view group = "[Desktop Entry]";
  bool inGroup = false;
  std::size_t start = 0;
  while (start < text.size()) {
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
      inGroup = line == group;
      continue;
    }
    const std::size_t equals = line.find('=');
    if (inGroup && equals != std::string_view::npos && trimmed(line.substr(0, equals)) == key) {
      return std::string(trimmed(line.substr(equals + 1)));
    }
  }
  return std::nullopt;
}

std::string asciiLower(std::string_view text) {
  std::string lower(text);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
  return lower;
}

bool endsWith(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

bool isRegularFile(const std::filesystem::path& path) {
  std::error_code error;
  return std::filesystem::is_regular_file(path, error);
}

}  // namespace

ApplicationIconLocator::ApplicationIconLocator(std::vector<std::filesystem::path> dataFolders,
                                               std::vector<std::filesystem::path> pixmapFolders)
    : dataFolders_(std::move(dataFolders)), pixmapFolders_(std::move(pixmapFolders)) {}

ApplicationIconLocator ApplicationIconLocator::fromEnvironment() {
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
  return ApplicationIconLocator(std::move(folders), {"/usr/share/pixmaps"});
}

std::vector<std::string> ApplicationIconLocator::desktopIds(std::string_view identity) {
  std::vector<std::string> ids;
  if (!ActivityApplicationIdentifier::isValid(identity)) {
    return ids;
  }
  const auto add = [&ids](std::string_view id) {
    if (ActivityApplicationIdentifier::isValid(id) && std::find(ids.begin(), ids.end(), id) == ids.end()) {
      ids.emplace_back(id);
    }
  };
  add(identity);
  add(asciiLower(identity));
  const std::string lowerIdentity = asciiLower(identity);
  for (const ApplicationIdentityTable::Entry& entry : ApplicationIdentityTable::entries()) {
    if (asciiLower(entry.identifier) == lowerIdentity) {
      add(entry.linuxName);
    }
  }
  return ids;
}

std::optional<std::filesystem::path> ApplicationIconLocator::desktopEntry(std::string_view identity) const {
  std::optional<std::pair<std::filesystem::path, std::string>> entry = findEntry(identity);
  return entry ? std::optional(std::move(entry->first)) : std::nullopt;
}

std::optional<std::pair<std::filesystem::path, std::string>> ApplicationIconLocator::findEntry(
    std::string_view identity) const {
  for (const std::string& id : desktopIds(identity)) {
    for (const std::filesystem::path& folder : dataFolders_) {
      std::filesystem::path entry = folder / "applications" / (id + ".desktop");
      if (!isRegularFile(entry)) {
        continue;
      }
      // The first folder's entry stands for the id; a hidden one removes the application.
      std::optional<std::string> text = readSmallFile(entry);
      if (!text || entryValue(*text, "Hidden") == "true") {
        return std::nullopt;
      }
      return std::pair(std::move(entry), std::move(*text));
    }
  }
  return std::nullopt;
}

std::optional<std::filesystem::path> ApplicationIconLocator::iconFile(std::string_view identity) const {
  const std::optional<std::pair<std::filesystem::path, std::string>> entry = findEntry(identity);
  if (!entry) {
    return std::nullopt;
  }
  const std::optional<std::string> icon = entryValue(entry->second, "Icon");
  return icon ? resolveIcon(*icon) : std::nullopt;
}

std::optional<std::filesystem::path> ApplicationIconLocator::resolveIcon(std::string_view iconValue) const {
  if (iconValue.empty()) {
    return std::nullopt;
  }
  if (iconValue.front() == '/') {
    const std::string lower = asciiLower(iconValue);
    const std::filesystem::path path{std::string(iconValue)};
    if ((endsWith(lower, ".png") || endsWith(lower, ".svg")) && isRegularFile(path)) {
      return path;
    }
    return std::nullopt;
  }
  // A theme name; some entries add the file's extension to it.
  std::string name(iconValue);
  for (const std::string_view extension : {".png", ".svg", ".xpm"}) {
    if (endsWith(name, extension)) {
      name.resize(name.size() - extension.size());
      break;
    }
  }
  if (!ActivityApplicationIdentifier::isValid(name)) {
    return std::nullopt;
  }
  for (const std::string_view size : themeSizes) {
    const std::string file = name + (size == "scalable" ? ".svg" : ".png");
    for (const std::filesystem::path& folder : dataFolders_) {
      const std::filesystem::path path = folder / "icons" / "hicolor" / size / "apps" / file;
      if (isRegularFile(path)) {
        return path;
      }
    }
  }
  for (const std::filesystem::path& folder : pixmapFolders_) {
    for (const std::string_view extension : {".png", ".svg"}) {
      const std::filesystem::path path = folder / (name + std::string(extension));
      if (isRegularFile(path)) {
        return path;
      }
    }
  }
  return std::nullopt;
}

}  // namespace tallyvane
