#include "app/autotrack/ApplicationIconLocator.h"

#include "app/system/DesktopEntryFiles.h"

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

// Theme folders from the best fit for a 64-pixel icon down; "scalable" holds SVG.
constexpr std::array<std::string_view, 14> themeSizes = {
    "64x64", "scalable",  "128x128", "96x96", "256x256", "72x72", "512x512",
    "48x48", "1024x1024", "40x40",   "32x32", "24x24",   "22x22", "16x16",
};

// The value of `key` in the [Desktop Entry] group (the untranslated key only).
std::optional<std::string> entryValue(std::string_view text, std::string_view key) {
  return DesktopEntryFiles::value(text, "Desktop Entry", key);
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
  return ApplicationIconLocator(DesktopEntryFiles::dataFolders(), {"/usr/share/pixmaps"});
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
      std::optional<std::string> text = DesktopEntryFiles::readSmall(entry);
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
