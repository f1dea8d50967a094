#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tallyvane {

// Finds the icon file of an application identity the way Linux desktops do: the identity's
// desktop entry in the XDG data folders ("applications/<id>.desktop"), then that entry's Icon
// value, either an absolute file or a name looked up in the hicolor theme of every data folder and
// in the pixmap folders. Plain file reading, safe on any thread.
//
// An identity is tried as itself, lower-cased, and under every Linux name the application identity
// table maps onto it (so the identity "org.mozilla.firefox" also finds "firefox.desktop"). Only
// names that pass the application identifier rule ever become part of a path, so an invalid
// identity never touches the disk.
class ApplicationIconLocator {
 public:
  ApplicationIconLocator(std::vector<std::filesystem::path> dataFolders,
                         std::vector<std::filesystem::path> pixmapFolders);

  // $XDG_DATA_HOME (or ~/.local/share) and $XDG_DATA_DIRS (or /usr/local/share:/usr/share), most
  // important first; /usr/share/pixmaps.
  static ApplicationIconLocator fromEnvironment();

  // The desktop-entry ids to try for an identity, in order; empty for an invalid identity.
  static std::vector<std::string> desktopIds(std::string_view identity);

  // The identity's desktop entry: the first data folder's file for the first id that has one.
  // Nothing when none exists or the entry is marked Hidden.
  std::optional<std::filesystem::path> desktopEntry(std::string_view identity) const;

  // The PNG or SVG file of the identity's icon; nothing without a desktop entry, an Icon value or a
  // file for it.
  std::optional<std::filesystem::path> iconFile(std::string_view identity) const;

  // The file an Icon value names: an absolute PNG or SVG path that exists, or a theme name.
  std::optional<std::filesystem::path> resolveIcon(std::string_view iconValue) const;

  const std::vector<std::filesystem::path>& dataFolders() const { return dataFolders_; }

 private:
  // The entry's path and text.
  std::optional<std::pair<std::filesystem::path, std::string>> findEntry(std::string_view identity) const;

  std::vector<std::filesystem::path> dataFolders_;
  std::vector<std::filesystem::path> pixmapFolders_;
};

}  // namespace tallyvane
