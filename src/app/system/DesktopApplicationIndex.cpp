#include "app/system/DesktopApplicationIndex.h"

#include <algorithm>
#include <cstdlib>
#include <system_error>
#include <unordered_set>
#include <utility>

#include "activity/ActivityApplicationIdentifier.h"
#include "app/system/DesktopEntryFiles.h"
#include "evidence/ApplicationIdentityTable.h"

namespace tallyvane {
namespace {

constexpr std::string_view group = "Desktop Entry";

std::string asciiLower(std::string_view text) {
  std::string lower(text);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
  return lower;
}

std::optional<std::string> entryValue(std::string_view text, std::string_view key) {
  return DesktopEntryFiles::value(text, group, key);
}

// The identity the capture gives this application's windows. A Flatpak window is known by its
// sandbox's id; other windows by their desktop-id properties or, for the many applications that
// set none, their WM_CLASS, which StartupWMClass names. A name the identity table knows becomes
// the identifier its privacy lists use.
std::string identityOf(std::string_view desktopId, std::string_view text) {
  const std::optional<std::string> flatpak = entryValue(text, "X-Flatpak");
  const std::optional<std::string> wmClass = entryValue(text, "StartupWMClass");
  std::vector<std::string> names;
  if (flatpak && !flatpak->empty()) {
    names.push_back(*flatpak);
  }
  names.emplace_back(desktopId);
  if (wmClass && !wmClass->empty()) {
    names.push_back(*wmClass);
  }
  for (const std::string& name : names) {
    if (const std::optional<std::string_view> listed = ApplicationIdentityTable::identifier(name)) {
      return std::string(*listed);
    }
  }
  if (flatpak && ActivityApplicationIdentifier::isValid(*flatpak)) {
    return *flatpak;
  }
  if (wmClass && ActivityApplicationIdentifier::isValid(*wmClass)) {
    return *wmClass;
  }
  return ActivityApplicationIdentifier::isValid(desktopId) ? std::string(desktopId) : std::string();
}

std::optional<DesktopApplication> readEntry(std::string desktopId, const std::filesystem::path& path,
                                            const std::vector<std::string>& languages) {
  const std::optional<std::string> text = DesktopEntryFiles::readSmall(path);
  if (!text || entryValue(*text, "Type").value_or("Application") != "Application" ||
      entryValue(*text, "Hidden") == "true" || entryValue(*text, "NoDisplay") == "true") {
    return std::nullopt;
  }
  std::optional<std::string> name;
  for (const std::string& language : languages) {
    name = entryValue(*text, "Name[" + language + "]");
    if (name && !name->empty()) {
      break;
    }
    name.reset();
  }
  if (!name) {
    name = entryValue(*text, "Name");
  }
  std::string identity = identityOf(desktopId, *text);
  if (!name || name->empty() || identity.empty()) {
    return std::nullopt;
  }
  return DesktopApplication{std::move(desktopId), std::move(*name), entryValue(*text, "Icon").value_or(""),
                            std::move(identity)};
}

void appendFolder(std::vector<std::filesystem::path>& folders, std::filesystem::path folder) {
  if (std::find(folders.begin(), folders.end(), folder) == folders.end()) {
    folders.push_back(std::move(folder));
  }
}

}  // namespace

DesktopApplicationIndex::DesktopApplicationIndex(const std::vector<std::filesystem::path>& dataFolders,
                                                 const std::vector<std::string>& languages) {
  // The first folder that holds an id stands for it, even when its entry is hidden.
  std::unordered_set<std::string> seen;
  for (const std::filesystem::path& folder : dataFolders) {
    const std::filesystem::path applications = folder / "applications";
    std::error_code error;
    std::filesystem::recursive_directory_iterator walk(applications, error);
    const std::filesystem::recursive_directory_iterator end;
    for (; !error && walk != end; walk.increment(error)) {
      const std::filesystem::path& path = walk->path();
      if (path.extension() != ".desktop" || !walk->is_regular_file(error)) {
        continue;
      }
      // Subfolders join the id with dashes: applications/kde/foo.desktop is "kde-foo".
      std::string desktopId =
          std::filesystem::relative(path, applications, error).replace_extension().string();
      std::replace(desktopId.begin(), desktopId.end(), '/', '-');
      if (!seen.insert(desktopId).second) {
        continue;
      }
      if (std::optional<DesktopApplication> application = readEntry(std::move(desktopId), path, languages)) {
        applications_.push_back(std::move(*application));
      }
    }
  }
  std::stable_sort(applications_.begin(), applications_.end(),
                   [](const DesktopApplication& a, const DesktopApplication& b) {
                     return asciiLower(a.name) < asciiLower(b.name);
                   });
}

std::vector<std::filesystem::path> DesktopApplicationIndex::environmentFolders() {
  std::vector<std::filesystem::path> folders = DesktopEntryFiles::dataFolders();
  // Sessions started without the Flatpak or Snap profile scripts lack their export folders.
  const char* home = std::getenv("HOME");
  if (home != nullptr && *home == '/') {
    appendFolder(folders, std::filesystem::path(home) / ".local/share/flatpak/exports/share");
  }
  appendFolder(folders, "/var/lib/flatpak/exports/share");
  appendFolder(folders, "/var/lib/snapd/desktop");
  return folders;
}

std::vector<std::string> DesktopApplicationIndex::languagesOf(std::string_view locale) {
  // lang_COUNTRY.ENCODING@MODIFIER: the keys tried are lang_COUNTRY@MODIFIER, lang_COUNTRY,
  // lang@MODIFIER and lang.
  const std::size_t at = locale.find('@');
  const std::string_view modifier = at == std::string_view::npos ? std::string_view() : locale.substr(at);
  std::string_view base = locale.substr(0, at);
  base = base.substr(0, base.find('.'));
  const std::string_view language = base.substr(0, base.find('_'));
  std::vector<std::string> keys;
  if (language.empty() || language == "C" || language == "POSIX") {
    return keys;
  }
  const auto add = [&keys](std::string key) {
    if (std::find(keys.begin(), keys.end(), key) == keys.end()) {
      keys.push_back(std::move(key));
    }
  };
  if (!modifier.empty()) {
    add(std::string(base) + std::string(modifier));
  }
  add(std::string(base));
  if (!modifier.empty()) {
    add(std::string(language) + std::string(modifier));
  }
  add(std::string(language));
  return keys;
}

DesktopApplicationIndex DesktopApplicationIndex::fromEnvironment() {
  std::string_view locale;
  for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(variable);
    if (value != nullptr && *value != '\0') {
      locale = value;
      break;
    }
  }
  return DesktopApplicationIndex(environmentFolders(), languagesOf(locale));
}

const DesktopApplication* DesktopApplicationIndex::find(std::string_view identity) const {
  const std::string lower = asciiLower(identity);
  if (lower.empty()) {
    return nullptr;
  }
  for (const DesktopApplication& application : applications_) {
    if (asciiLower(application.identity) == lower || asciiLower(application.desktopId) == lower) {
      return &application;
    }
  }
  return nullptr;
}

}  // namespace tallyvane
