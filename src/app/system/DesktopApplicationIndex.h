#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace tallyvane {

// An installed application as its desktop entry describes it.
struct DesktopApplication {
  // The desktop-file id ("org.gnome.Calculator"; "kde-foo" for applications/kde/foo.desktop).
  std::string desktopId;
  // The entry's name in the user's language where it has one.
  std::string name;
  // The Icon value, a theme name or an absolute path.
  std::string icon;
  // The identity the capture reports for this application's windows.
  std::string identity;
};

// The applications a user can start: the desktop entries of the XDG data folders (the user's
// and the system's, with Flatpak's and Snap's exported entries), without hidden or no-display
// entries, and an entry of a more important folder hiding one of the same id below it. Read once
// when built; plain file reading, safe on any thread.
class DesktopApplicationIndex {
 public:
  // `languages`: the message locale's names for Name[...] keys, most specific first ("pt_BR",
  // "pt").
  DesktopApplicationIndex(const std::vector<std::filesystem::path>& dataFolders,
                          const std::vector<std::string>& languages);

  // The data folders of the environment plus the Flatpak and Snap export folders they lack, in
  // the message locale of the environment.
  static DesktopApplicationIndex fromEnvironment();

  // The folders fromEnvironment() reads, most important first.
  static std::vector<std::filesystem::path> environmentFolders();
  // The Name[...] keys of a locale name such as "pt_BR.UTF-8@euro", most specific first.
  static std::vector<std::string> languagesOf(std::string_view locale);

  // Sorted by name, ignoring case.
  const std::vector<DesktopApplication>& applications() const { return applications_; }

  // The application whose identity or desktop id equals `identity`, ignoring ASCII case as
  // identities compare; nothing otherwise.
  const DesktopApplication* find(std::string_view identity) const;

 private:
  std::vector<DesktopApplication> applications_;
};

}  // namespace tallyvane
